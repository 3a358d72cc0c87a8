/*
 * Adds an embedded font to the process from memory and makes a GDI font in its face, holding both
 * handles until Release.
 */
#include "VKShell/Window/Fonts/VKShellWindowFont.h"

#include "Source/Common/Diagnostics/Trace.h"

_bool VKShellWindowFont::Load(int resource, Tessik::StringPtr face, int points, int weight)
{
    // Frees the handles of an earlier Load, which would otherwise be overwritten and lost.
    Release();
    HINSTANCE module = ::GetModuleHandleW(_null);
    HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(resource), MAKEINTRESOURCEW(10));
    HGLOBAL loaded = found != _null ? ::LoadResource(module, found) : _null;
    DWORD fonts = 0;
    if (loaded != _null)
        mResource = ::AddFontMemResourceEx(::LockResource(loaded), ::SizeofResource(module, found), _null, &fonts);
    if (mResource == _null)
        Tessik::Trace::PrintError(L"[SHELL] The font resource %d cannot be added\r\n", resource);
    // A negative height asks for character height rather than cell height: 12 points give 12 x 96
    // / 72 = 16, so -16. The font is made even when the face was not added.
    mFont = ::CreateFontW(-(points * 96 / 72), 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                          OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face);
    return mResource != _null;
}

void VKShellWindowFont::Release()
{
    if (mFont != _null)
        ::DeleteObject(mFont);
    if (mResource != _null)
        ::RemoveFontMemResourceEx(mResource);
    mFont = _null;
    mResource = _null;
}
