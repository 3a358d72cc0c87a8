// VKShellBrowser: the news page's browser object embedded in a window (the
// static control of the news page), without border, scroll bars or context
// menu. The window keeps its host record (VKShellBrowserHost) as its user
// data while a browser is embedded. Window thread, with COM initialised.
#pragma once

#include "Common/TessikTypes.h"

#include <windows.h>
#include <objbase.h>

namespace VKShellBrowser
{

enum : int
{
    _EMBED_NO_MEMORY = -1,
    _EMBED_NO_CLASS_OBJECT = -2,
    _EMBED_NO_INSTANCE = -3,
    _EMBED_STEP_FAILED = -4,
    _NAVIGATE_NO_BROWSER = -5,
    _NAVIGATE_NO_TEXT = -6,
};

// Where the browser's class object comes from: CoGetClassObject's form.
typedef HRESULT (STDAPICALLTYPE* ClassObjectSource)(REFCLSID id, DWORD context, void* server, REFIID iid,
                                                     void** object);

// Makes the browser objects of the following embeddings come from source
// (null: the system's, the default). Returns the source used before.
ClassObjectSource SetClassObjectSource(ClassObjectSource source);

// Creates the browser in window, sized to its client area, and attaches the
// host record. 0, or one of the _EMBED_ results; a failure leaves the window
// without a host record.
int Embed(HWND window);
// 1 while window holds a host record.
_bool IsEmbedded(HWND window);
// Sends the browser to address: 0, _NAVIGATE_NO_BROWSER without a host record
// or a browser interface, _NAVIGATE_NO_TEXT when the address cannot be made
// into a text of its own.
int Navigate(HWND window, const _char* address);
// The browser's busy flag; 0 without a host record or a browser interface.
_bool IsBusy(HWND window);
// Closes the browser without saving, releases it and frees and detaches the
// host record; nothing without one.
void Unembed(HWND window);

}
