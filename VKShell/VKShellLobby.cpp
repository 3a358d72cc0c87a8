#include "VKShellLobby.h"
#include "VKShellContext.h"
#include "VKShellLanguage.h"
#include "VKShellWindow.h"

#include "Common/Singletons.h"
#include "Common/Trace.h"
#include "Storage/IResourceManager.h"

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

void ShowStarting(HWND window)
{
    Tessik::String text;
    text.Format(L"<font color=00FF00>%s</font>",
                VKShellLanguage::GetSingleton()->GetShellUIText(L"SHELLUI_STARTING").Text());
    HWND line = ::GetDlgItem(window, VKShellWindow::_STATUS_LINE);
    ::SetWindowTextW(line, text);
    ::ShowWindow(line, SW_SHOW);
}

}

void VKShellLobby::Login(Tessik::StringPtr account, Tessik::StringPtr password)
{
    VKShellContext* context = VKShellContext::GetSingleton();
    context->mUserName = account;
    context->mPassword = password;
    if (context->mStandaloneManifest.Length() != 0)
        context->mStartRequested = 1;
}

void VKShellLobby::ConnectLobby()
{
}

void VKShellLobby::OnCreateSessionResult(int code)
{
    VKShellContext* context = VKShellContext::GetSingleton();
    HWND window = context->mDialog;
    if (code != _SESSION_STARTED || window == _null)
        return;
    ShowStarting(window);
    const Tessik::String text = LoginText();
    Tessik::Trace::Print(L"[SHELL] Login game %s\r\n", text.Text());
    context->SaveShellConfig();
    if (context->mLaunchSettings.mNoLogin != 0)
        ::MessageBoxW(window, text, L"Login", MB_OK);
    else
        ::PostMessageW(window, VKShellWindow::_MESSAGE_START_GAME, 0, 0);
}
