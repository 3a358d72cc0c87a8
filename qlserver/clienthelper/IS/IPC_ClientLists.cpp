// The lists the index server hands out: index servers, file servers and the
// available game versions. Entries travel with as many addresses as they
// count; the link keeps at most five of them.
#include "qlserver/clienthelper/IS/IPC_Client.h"

#include "Source/Common/Memory/Memory.h"
#include "Utils/LSArray.h"

#include <stddef.h>

namespace QLClientHelper1
{

namespace
{

// Bytes of an entry's head: its fields up to and including the address count.
template <typename Entry>
constexpr _dword HeadOf()
{
    return offsetof(Entry, m_Addresses);
}

// The wire size of the entry at position, read from its head; 0 when the
// head does not lie wholly inside the message.
template <typename Entry>
_dword WireSizeAt(const _byte* data, _dword length, _dword position)
{
    if (position > length || length - position < HeadOf<Entry>())
        return 0;
    return HeadOf<Entry>() + data[position + HeadOf<Entry>() - 1] * IPC_ADDRESS_WIRE_SIZE;
}

// The entry at position with its first five addresses; its wire size, or 0
// when it does not lie wholly inside the message.
template <typename Entry>
_dword ReadEntryAt(const _byte* data, _dword length, _dword position, Entry& entry)
{
    const _dword size = WireSizeAt<Entry>(data, length, position);
    if (size == 0 || length - position < size)
        return 0;
    entry = Entry();
    Tessik::Memory::MemCpy(&entry, data + position, HeadOf<Entry>());
    if (entry.m_AddressCount > IPC_ENTRY_ADDRESSES)
        entry.m_AddressCount = IPC_ENTRY_ADDRESSES;
    Tessik::Memory::MemCpy(entry.m_Addresses, data + position + HeadOf<Entry>(),
                           entry.m_AddressCount * IPC_ADDRESS_WIRE_SIZE);
    return size;
}

// The length an index-server list of count entries must have: its header
// and every entry's wire size; 0 for more than ten entries or more than the
// total. Heads past the message's end count with their own size only.
_dword ExpectedISListLength(const _byte* data, _dword length, _dword count, _dword total)
{
    if (count > IPC_IS_LIST_MAX_ENTRIES || count > total)
        return 0;
    _dword position = sizeof(IPCListAnswer);
    for (_dword i = 0; i < count; i++)
    {
        const _dword size = WireSizeAt<ISEntry>(data, length, position);
        if (size == 0)
            return position + (count - i) * HeadOf<ISEntry>();
        position += size;
    }
    return position;
}

}

void IPC_Client::OnISList(const _byte* data, _dword length)
{
    if (!HasFixedPart(data, length, sizeof(IPCListAnswer)))
        return;
    IPCListAnswer answer;
    Tessik::Memory::MemCpy(&answer, data, sizeof(answer));
    _dword count = answer.m_Count;
    const _dword expected = ExpectedISListLength(data, length, count, answer.m_Total);
    if (length != expected)
    {
        LogLine(L"[IP] parse packet ERROR, OnRecvISList, size: %d, should be: %d", length, expected);
        count = 0;
    }
    LogRecv(L"ip8", 0, L"IS Number: %d/%d", count, answer.m_Total);
    const _dword kind = answer.m_Header.m_Context;
    if (kind == IPC_IS_LIST_REPLACE)
        m_ISList.RemoveAll();
    ISEntry entries[IPC_IS_LIST_MAX_ENTRIES];
    _dword position = sizeof(IPCListAnswer);
    for (_dword i = 0; i < count; i++)
    {
        position += ReadEntryAt(data, length, position, entries[i]);
        m_ISList.Append(entries[i]);
    }
    if (m_pReceiver == _null)
        return;
    if (m_LoggedIn != 0)
        m_pReceiver->OnRecvISList(kind, 0, count, entries);
    if (kind == IPC_IS_LIST_LOGIN_CHOICE)
        m_pReceiver->OnRecvISList(IPC_IS_LIST_LOGIN_CHOICE, 0, count, entries);
}

void IPC_Client::OnFSList(const _byte* data, _dword length)
{
    if (!HasFixedPart(data, length, sizeof(IPCListAnswer)))
        return;
    IPCListAnswer answer;
    Tessik::Memory::MemCpy(&answer, data, sizeof(answer));
    LogRecv(L"ip10", 0, L"FS Number: %d/%d", answer.m_Count, answer.m_Total);
    _dword position = sizeof(IPCListAnswer);
    for (_dword i = 0; i < answer.m_Count; i++)
    {
        FSEntry entry;
        const _dword size = ReadEntryAt(data, length, position, entry);
        if (size == 0)
        {
            LogLine(L"[IP] ERROR parse packet, OnRecvFSList, entries end at %d of %d", i, answer.m_Count);
            break;
        }
        m_FSList.Append(entry);
        position += size;
    }
    if (m_FSList.Number() == answer.m_Total && m_pReceiver != _null)
        m_pReceiver->OnRecvFSList(answer.m_Header.m_Context, answer.m_Total, &m_FSList);
}

// An LSArray of packed versions behind the header, exactly as long as its
// count says; otherwise the kept list stays. Either way the owner hears of
// the kept list.
void IPC_Client::OnVersions(const _byte* data, _dword length)
{
    typedef QLFC::Utils::LSArray<_dword> VersionArray;
    const VersionArray* versions = reinterpret_cast<const VersionArray*>(data + sizeof(ServiceHeader));
    const _dword headerEnd = sizeof(ServiceHeader) + sizeof(VersionArray);
    const _bool valid = length >= headerEnd && versions->mOffset == sizeof(VersionArray) &&
                        (_qword) headerEnd + (_qword) versions->mNumber * sizeof(_dword) == length;
    if (!valid)
        LogLine(L"[IP] RECV OnRecvAvailabeVersion, Invalid buffer size");
    else
    {
        LogLine(L"[IP] RECV OnRecvAvailabeVersion");
        m_Versions.RemoveAll();
        for (_dword i = 0; i < versions->mNumber; i++)
            m_Versions.Append(*versions->Element(i));
    }
    ServiceHeader header;
    Tessik::Memory::MemCpy(&header, data, sizeof(header));
    if (m_pReceiver != _null)
        m_pReceiver->OnRecvAvailableVersion(header.m_Context, &m_Versions);
}

}
