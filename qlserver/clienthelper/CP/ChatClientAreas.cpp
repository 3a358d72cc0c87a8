// ChatClient: the area tree and the room lists of its areas, as the chat
// master sends them.
#include "qlserver/clienthelper/CP/ChatClient.h"
#include "qlserver/clienthelper/Service/ServiceWire.h"

#include "Common/Pair.h"
#include "Source/Common/Memory/Memory.h"

namespace QLClientHelper1
{

namespace
{


// Copies a name of at most characters units (up to its first NUL) into a
// field of ROOM_NAME_CHARACTERS, which it always terminates.
void CopyName(_char (&field)[ROOM_NAME_CHARACTERS], const _byte* name, _dword characters)
{
    // One place is kept for the terminator. When no NUL is met, i ends at characters, which is at
    // most ROOM_NAME_CHARACTERS - 1 and so still inside the field.
    if (characters > ROOM_NAME_CHARACTERS - 1)
        characters = ROOM_NAME_CHARACTERS - 1;
    _dword i = 0;
    for (; i < characters; i++)
    {
        field[i] = ReadAt<_char>(name, i * sizeof(_char));
        if (field[i] == 0)
            break;
    }
    field[i] = 0;
}

}

// One shared bit is enough to remove a room: mask 3 removes types 1, 2 and 3, while mask 0 removes
// nothing. GetAreaRooms is stricter and wants all bits of its mask.
void ChatClient::RemoveRoomsOfTypes(AreaNode& area, _dword roomTypeMask)
{
    Tessik::List<RoomListEntry*>::Iterator it = area.m_Rooms.GetHead();
    while (it.Valid())
    {
        // The step to the next entry is taken before the current one is removed, because the walk
        // cannot go on from a removed entry.
        Tessik::List<RoomListEntry*>::Iterator next = it;
        ++next;
        if (((*it)->m_RoomType & roomTypeMask) != 0)
        {
            delete *it;
            area.m_Rooms.Remove(it);
        }
        it = next;
    }
}

// Only updates the counts of areas already in the tree and never adds a node, so the tree must
// have been read by HandleAllAreas before.
void ChatClient::HandleAreaList(const QLFC::QLUID* sender, const _byte* data, _dword)
{
    const CPAreaListHeader header = ReadAt<CPAreaListHeader>(data, 0);
    LogRecvNoResult(sender, L"Get Area List, AreaID: %d, Num: %d", header.m_AreaID, header.m_Count);
    for (_dword i = 0; i < header.m_Count; i++)
    {
        const CPAreaCounts counts =
            ReadAt<CPAreaCounts>(data, sizeof(CPAreaListHeader) + i * (_dword) sizeof(CPAreaCounts));
        AreaNode* area = FindArea(counts.m_AreaID);
        // One unknown area ends the whole answer: counts taken before it stay, later ones are not
        // read and the user interface is not called.
        if (area == _null)
        {
            LogError(L"OnGetAreaList, Can Not Find Area %d", header.m_AreaID);
            return;
        }
        LogInfo(L"Area %s,ID: %d, SubRoom: %d, SubLobby: %d", area->m_Name, area->m_AreaID, counts.m_SubRoomCount,
                counts.m_SubLobbyCount);
        area->m_SubRoomCount = counts.m_SubRoomCount;
        area->m_SubLobbyCount = counts.m_SubLobbyCount;
    }
    // The user interface gets an empty array; the new counts are found in the nodes of the tree.
    const Tessik::Array<AreaNode*> none;
    if (m_pUI != _null)
        m_pUI->OnGetAreaListResult(0, &none, header.m_AreaID);
}

// Merges the answer into the area's list. A room whose id is already listed keeps its old entry,
// which is why QueryRoomList removes the asked types first; the user interface gets every record
// of the answer either way.
void ChatClient::HandleRoomList(const QLFC::QLUID* sender, const _byte* data, _dword)
{
    const CPRoomListHeader header = ReadAt<CPRoomListHeader>(data, 0);
    LogRecvNoResult(sender, L"Room List For Area %d,Num: %d, Type: %d", header.m_AreaID, header.m_RoomsNumber,
                    header.m_RoomType);
    AreaNode* area = FindArea(header.m_AreaID);
    if (area == _null)
    {
        LogError(L"Cant Find Room: %d", header.m_AreaID);
        return;
    }
    Tessik::Array<RoomRecord> rooms;
    for (_dword i = 0; i < header.m_RoomsNumber; i++)
    {
        // The offset is counted from the m_RoomsNumber field, not from the start of the message.
        // If that field were at byte 12 and the offset 8, the first record would start at byte 20.
        RoomRecord record = ReadAt<RoomRecord>(
            data, offsetof(CPRoomListHeader, m_RoomsNumber) + header.m_RoomsOffset + i * (_dword) sizeof(RoomRecord));
        // The name comes from the message and may fill its field, so it is ended here before it is
        // logged as text and handed on.
        record.m_Name[ROOM_NAME_CHARACTERS - 1] = 0;
        _bool listed = _false;
        for (Tessik::List<RoomListEntry*>::Iterator it = area->m_Rooms.GetHead(); it.Valid() && !listed; ++it)
            listed = (*it)->m_RoomID == record.m_RoomID;
        if (!listed)
        {
            // The area owns the entry from here on; RemoveRoomsOfTypes or the node's Clear deletes
            // it.
            RoomListEntry* entry = new RoomListEntry();
            entry->m_RoomID = record.m_RoomID;
            Tessik::Memory::MemCpy(entry->m_Name, record.m_Name, sizeof(entry->m_Name));
            entry->m_Text[0] = 0;
            entry->m_MaxUsers = record.m_MaxUsers;
            entry->m_Value = record.m_Value;
            entry->m_Status = record.m_Status;
            entry->m_AreaID = area->m_AreaID;
            // Only the low 8 bits of the type are kept in the tree, so 0x110 is listed as 0x10.
            // The record given to the user interface keeps the full value.
            entry->m_RoomType = record.m_RoomType & 0xFF;
            entry->m_Owner = record.m_Owner;
            entry->m_ChatServerID = record.m_ChatServerID;
            area->m_Rooms.InsertTail(entry);
        }
        rooms.Append(record);
        LogInfo(L"Add Room %s(%d),Area %d", record.m_Name, record.m_RoomID, area->m_AreaID);
    }
    if (m_pUI != _null)
        m_pUI->OnGetRoomListResult(0, header.m_AreaID, header.m_RoomsNumber, &rooms, header.m_RoomType);
}

void ChatClient::HandleAllAreas(const QLFC::QLUID* sender, const _byte* data, _dword length)
{
    const CPAllAreasHeader header = ReadAt<CPAllAreasHeader>(data, 0);
    LogRecvNoResult(sender, L"On All Area Recv, Number: %d", header.m_Count);
    // The old nodes and their listed rooms are freed before the new tree is read, so node pointers
    // taken earlier end here. The root itself stays, as the parent for the new top areas.
    m_Root.Clear();
    ReadAreaTree(data, length);
    if (m_pUI != _null)
        m_pUI->OnAllAreaRecv(&m_Root, header.m_Header.m_Context);
}

namespace
{

typedef Tessik::Pair<_dword, _dword> IDIndex;

// An entry is new until a walk reaches it, in progress while it is on the current chain, and done
// once that walk is over, whether it was inserted or dropped.
enum : _byte
{
    _AREA_NEW,
    _AREA_IN_PROGRESS,
    _AREA_DONE,
};

// The entries of an all-areas message, and what inserting them has found.
struct AreaEntries
{
    // Borrowed from the message, which must outlive this object. The offsets are kept because
    // names of varying length make the entries uneven in size.
    const _byte* m_Data;
    Tessik::Array<_dword> m_Offsets;
    Tessik::Array<_byte> m_State;
    // The first entry of each id, sorted by id.
    Tessik::Array<IDIndex> m_FirstOf;

    CPAreaEntry At(_dword index) const { return ReadAt<CPAreaEntry>(m_Data, m_Offsets[index]); }
    _dword FirstIndexOf(_dword id) const
    {
        Tessik::Array<IDIndex>::ConstIterator it = m_FirstOf.SearchAscending(id);
        return it.Valid() ? it->mObject2 : (_dword) -1;
    }
};

}

// Each entry is inserted under its parent; a parent that comes later in the
// message is inserted first. The chain from an entry up to a parent already
// in the tree is walked without recursion, and a chain that meets itself (a
// cycle, or an area that is its own parent) is dropped with a line.
void ChatClient::ReadAreaTree(const _byte* data, _dword length)
{
    AreaEntries entries;
    entries.m_Data = data;
    const _dword count = ReadAt<_dword>(data, offsetof(CPAllAreasHeader, m_Count));
    _dword position = sizeof(CPAllAreasHeader);
    // The count in the header may promise more entries than the length can hold, so the later loop
    // goes by the number of offsets gathered here.
    for (_dword i = 0; i < count && position + sizeof(CPAreaEntry) <= length; i++)
    {
        entries.m_Offsets.Append(position);
        entries.m_State.Append(_AREA_NEW);
        const CPAreaEntry entry = entries.At(i);
        // When an id occurs twice, children that look for their parent are led to its first entry.
        if (!entries.m_FirstOf.SearchAscending(entry.m_AreaID).Valid())
            entries.m_FirstOf.InsertAscending(IDIndex(entry.m_AreaID, i));
        position += sizeof(CPAreaEntry) + entry.m_NameBytes;
    }
    for (_dword i = 0; i < entries.m_Offsets.Number(); i++)
    {
        Tessik::Array<_dword> chain;
        _bool dropped = _false;
        // Climbs from entry i towards the root. With entry 0 as area 5 under 7 and entry 1 as area
        // 7 under the root, the chain is 0, 1; area 7 is inserted first, then area 5. When i
        // reaches 1, area 7 is already in the tree and nothing is added.
        for (_dword at = i;;)
        {
            const CPAreaEntry entry = entries.At(at);
            if (FindArea(entry.m_AreaID) != _null)
            {
                // Found at the very start, the area is a duplicate or came in earlier as a parent,
                // so there is nothing to insert. Found further up, it is the node under which the
                // chain will hang.
                dropped = at == i;
                break;
            }
            if (entries.m_State[at] == _AREA_IN_PROGRESS)
                LogError(L"OnAllAreaRecv, Area %d Is Its Own Ancestor", entry.m_AreaID);
            // An entry that is done but not in the tree belongs to a chain that was dropped, so
            // whatever leads up to it is dropped too.
            if (entries.m_State[at] != _AREA_NEW)
            {
                dropped = _true;
                break;
            }
            entries.m_State[at] = _AREA_IN_PROGRESS;
            chain.Append(at);
            // The root exists without an entry in the message, so the chain is complete here.
            if (entry.m_ParentID == _ROOT_AREA)
                break;
            at = entries.FirstIndexOf(entry.m_ParentID);
            if (at == (_dword) -1)
            {
                dropped = _true;
                break;
            }
        }
        // Dropped chains are marked as well, so that a later walk stops at them at once instead of
        // taking them for a cycle.
        for (_dword k = 0; k < chain.Number(); k++)
            entries.m_State[chain[k]] = _AREA_DONE;
        // Goes from the topmost ancestor down, so each parent is in the tree by the time FindArea
        // looks for it.
        for (_dword k = chain.Number(); !dropped && k > 0; k--)
        {
            const CPAreaEntry entry = entries.At(chain[k - 1]);
            AreaNode* parent = FindArea(entry.m_ParentID);
            AreaNode* node = new AreaNode();
            node->m_AreaID = entry.m_AreaID;
            node->m_Parent = parent;
            node->m_AreaValue = entry.m_AreaValue;
            // Two 16-bit values share one field: 0x00030005 gives 3 as the high and 5 as the low
            // value.
            node->m_HighValue = (_word) (entry.m_PackedValues >> 16);
            node->m_LowValue = (_word) (entry.m_PackedValues & 0xFFFF);
            CopyName(node->m_Name, data + entries.m_Offsets[chain[k - 1]] + sizeof(CPAreaEntry),
                     entry.m_NameBytes / sizeof(_char));
            parent->m_Children.Append(node);
        }
    }
}

}
