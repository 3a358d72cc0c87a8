// The lobby link's session answer: the start of the game, or the lobby's
// message for a failed login.
#include "VKShell/Context/VKShellContext.h"
#include "VKShell/Lobby/VKShellLobby.h"
#include "VKShell/Language/VKShellLanguage.h"
#include "VKShell/Face/IShellWindow.h"
#include "VKShell/Face/VKShellWindowIds.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/System/Singletons.h"
#include "Source/Storage/Faces/IResourceManager.h"

namespace
{

// "Login game <version>[<manifest>]" of the manifest in use.
Tessik::String LoginText()
{
    Tessik::IResourceManager* resources = Tessik::GetResourceManagerSingleton();
    const _char* version = resources != _null ? resources->GetManifestVersion() : _null;
    const _char* name = resources != _null ? resources->GetManifestName() : _null;
    Tessik::String text;
    text.Format(L"Login game %s[%s]", version != _null ? version : L"", name != _null ? name : L"");
    return text;
}

// The status line shows text in the colour (a "BBGGRR" value).
void ShowStatus(HWND window, const _char* colour, Tessik::StringPtr text)
{
    Tessik::String line;
    line.Format(L"<font color=%s>%s</font>", colour, text.Text());
    IShellWindow::GetSingleton()->ShowControlText(window, VKShellWindow::_STATUS_LINE, line);
}

// The lobby's message for code, by the result's name in the ClientHelper
// table, in blue; LOGIN is usable again.
void ShowSessionError(HWND window, QLClientHelper1::IClientFramework* framework, _dword code)
{
    Tessik::String name;
    if (framework != _null)
        framework->GetErrorMsg(&name, code);
    ShowStatus(window, L"0000FF", VKShellLanguage::GetSingleton()->GetClientHelperText(name));
    IShellWindow::GetSingleton()->EnableControl(window, VKShellWindow::_LOGIN_BUTTON, _true);
}

}

void VKShellLobby::OnCreateSessionResult(_dword result)
{
    VKShellContext* context = VKShellContext::GetSingleton();
    HWND window = context->mDialog;
    if (window == _null)
        return;
    if (result != _SESSION_STARTED)
    {
        ShowSessionError(window, context->mFramework, result);
        return;
    }
    ShowStatus(window, L"00FF00", VKShellLanguage::GetSingleton()->GetShellUIText(L"SHELLUI_STARTING"));
    const Tessik::String text = LoginText();
    Tessik::Trace::Print(L"[SHELL] Login game %s\r\n", text.Text());
    context->SaveShellConfig();
    if (context->mLaunchSettings.mNoLogin != 0)
        ::MessageBoxW(window, text, L"Login", MB_OK);
    else
        IShellWindow::GetSingleton()->PostStartGame(window);
}
