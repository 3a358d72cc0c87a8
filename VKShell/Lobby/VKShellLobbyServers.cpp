// The lobby link's answers from the index server: the login, the index-server
// and file-server lists and the accepted versions.
#include "VKShell/Context/VKShellContext.h"
#include "VKShell/Lobby/VKShellISList.h"
#include "VKShell/Lobby/VKShellLobby.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/System/Clock.h"
#include "Source/Common/System/Singletons.h"
#include "Source/Network/Sockets/AddressText.h"
#include "Source/Storage/Download/IResourceDownloader.h"
#include "Source/Storage/Faces/IResourceManager.h"
#include "qlserver/clienthelper/Faces/IUIProcessor.h"

namespace
{

// The addresses an entry holds: its count, never more than its slots.
_dword AddressCountOf(_byte count)
{
    const _dword slots = QLClientHelper1::IPC_ENTRY_ADDRESSES;
    // Callers index m_Addresses up to this value, so the clamp keeps a too large received count
    // inside the array.
    return count < slots ? count : slots;
}

}

// Handles both outcomes of the index server's login. A failure only steers the watch and its
// retry; a success records the server in the context and sends the queries whose answers arrive in
// OnRecvFSList and OnRecvAvailableVersion.
void VKShellLobby::OnConnectISResult(_dword connected, QLFC::QLUID, _dword code, const _char* description,
                                     const Tessik::Array<QLClientHelper1::ISEntry>*)
{
    VKShellContext* context = VKShellContext::GetSingleton();
    QLClientHelper1::IClientFramework* framework = context->mFramework;
    TESSIK_ASSERT( framework != _null );
    if (framework == _null)
        return;
    QLClientHelper1::IUIProcessor* processor = framework->GetUIProcessor();
    if (connected == 0)
    {
        // A refusal for lack of permission ends the watch, so no retry follows. While a retry is
        // already waiting, further losses are ignored; GiveUpStep schedules its retry before
        // closing the connections, and their reports must not schedule a second one.
        if (code == _NO_PERMISSION)
            mWatch.Stop();
        else if (mWatch.GetStep() != VKShellLobbyWatch::_RETRY_WAITING)
            RetryLater();
        return;
    }
    mWatch.LoggedIn(Tessik::Clock::GetTickCount());
    // Only a wait line changed by RetryLater needs putting back, so the flag is tested before it
    // is cleared.
    if (mRetryShown)
        ShowLobbyWaitLine(L"SHELLUI_CHECKING");
    mRetryShown = _false;
    framework->GetISRemoteAddress(&context->mLaunchSettings.mISAddress);
    context->mISDescription = description != _null ? description : L"";
    // Configured file servers replace the lobby's: the lobby is asked for its own only when this
    // list is empty.
    for (_dword i = 0; i < context->mFSAddresses.Number(); i++)
        AddFSAddress(context->mFSAddresses[i]);
    if (context->mFSAddresses.Number() == 0)
        processor->QueryFSList(0);
    processor->QueryAvailableVersion(0);
}

void VKShellLobby::OnNewISList(const QLClientHelper1::ISEntry* entries, _dword count)
{
    Tessik::IResourceManager* resourcemanager = Tessik::GetResourceManagerSingleton();
    TESSIK_ASSERT( resourcemanager != _null );
    Tessik::Trace::Print(L"[IS] New IS List Received\r\n");
    Tessik::String text;
    for (_dword i = 0; entries != _null && i < count; i++)
    {
        for (_dword a = 0; a < AddressCountOf(entries[i].m_AddressCount); a++)
        {
            // A fresh String for each address lets the trace show just that line. AppendLine has
            // already ended it with a line break, so the trace format adds none.
            Tessik::String line;
            VKShellISList::AppendLine(line, entries[i].m_Addresses[a], entries[i].m_ServerID);
            Tessik::Trace::Print(L"[IS] New IS Found %s", line.Text());
            text += line;
        }
    }
    // A list without addresses names no index server to try: the cached
    // candidates stay for the next start.
    if (text.Length() == 0)
    {
        Tessik::Trace::Print(L"[IS] New IS List is empty, the cached list is kept\r\n");
        return;
    }
    // Saved once, after all entries are gathered, because Save replaces the whole file.
    // VKShellISCandidates::Collect reads it back.
    VKShellISList::Save(text);
}

// Each usable address is handed on twice with the same IP and port, so two usable addresses give
// four AddFSAddress calls. A null list adds nothing.
void VKShellLobby::OnRecvFSList(_dword, const Tessik::Array<QLClientHelper1::FSEntry>* servers)
{
    for (_dword i = 0; servers != _null && i < servers->Number(); i++)
    {
        const QLClientHelper1::FSEntry& server = (*servers)[i];
        for (_dword a = 0; a < AddressCountOf(server.m_AddressCount); a++)
        {
            const Tessik::Address& address = server.m_Addresses[a];
            if (address.mType == 0)
                continue;
            AddFSAddress(Tessik::Address{ address.mIP, Tessik::Address::_TYPE_TCP, address.mPort });
            AddFSAddress(Tessik::Address{ address.mIP, Tessik::Address::_TYPE_UDP, address.mPort });
        }
    }
}

void VKShellLobby::AddFSAddress(const Tessik::Address& address)
{
    Tessik::IResourceDownloader* resourcedownloader = Tessik::GetResourceDownloaderSingleton();
    TESSIK_ASSERT( resourcedownloader != _null );
    // The scheme stays in the text, which is how the downloader can tell the TCP entry from the
    // UDP one.
    const Tessik::String text = Tessik::AddressText::WithScheme(address);
    Tessik::Trace::Print(L"[IS] Got FS address from IS : %s\r\n", text.Text());
    if (resourcedownloader != _null)
        resourcedownloader->AddServer(text);
}

void VKShellLobby::OnRecvAvailableVersion(_dword, const Tessik::Array<_dword>* versions)
{
    VKShellContext* context = VKShellContext::GetSingleton();
    // A null list counts as zero versions, and the flag below is still set, so the wait ends with
    // an empty list.
    const _dword count = versions != _null ? versions->Number() : 0;
    Tessik::Trace::Print(L"[IS] Got version from lobby, total %d versions\r\n", count);
    // Each answer replaces the previous list rather than adding to it.
    context->mLobbyVersions.Clear();
    for (_dword i = 0; i < count; i++)
    {
        Tessik::Trace::Print(L"    %.8X\r\n", (*versions)[i]);
        context->mLobbyVersions.Append((*versions)[i]);
    }
    context->SortLobbyVersions();
    // Set after the list is filled and sorted, so code that waits for the flag finds it complete.
    // From here on ShowLobbyWaitLine leaves the window's line alone.
    context->mVersionListReceived = 1;
    mWatch.VersionsReceived();
}
