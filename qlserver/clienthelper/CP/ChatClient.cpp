// ChatClient: the object, the area tree's nodes and what the client answers
// from what it knows.
#include "qlserver/clienthelper/CP/ChatClient.h"

#include "Source/Common/Memory/Memory.h"

#include <new>

namespace QLClientHelper1
{

// Builds and tears down the area tree and the pending tables, and answers lookups from what the
// client already holds, without sending anything. Areas and listed rooms are found by walking down
// from m_Root, while joined rooms live apart from the tree in m_Rooms. Room lookups in the tree
// hand out copies made by RecordOf; area lookups hand out pointers to nodes which the tree still
// owns, so they end when Clear runs on a node above them.
AreaNode::AreaNode()
    : m_AreaID(0), m_Parent(_null), m_AreaValue(0), m_SubRoomCount(0), m_SubLobbyCount(0), m_HighValue(0),
      m_LowValue(0), m_Children(), m_Rooms(), m_Owned()
{
    m_Name[0] = 0;
}

AreaNode::~AreaNode()
{
    Clear();
}

void AreaNode::Clear()
{
    // Deleting a child runs its destructor, which calls Clear again, so the whole subtree goes
    // with it. The node's own id and name are kept, which lets the root be emptied and filled
    // again.
    for (_dword i = 0; i < m_Children.Number(); i++)
        delete m_Children[i];
    m_Children.RemoveAll();
    for (Tessik::List<RoomListEntry*>::Iterator it = m_Rooms.GetHead(); it.Valid(); ++it)
        delete *it;
    m_Rooms.Clear();
    m_Owned.RemoveAll();
}

ChatClient::ChatClient()
    : m_Rooms(10, 10), m_PendingCreates(20, 10), m_PendingJoins(20, 10), m_Root(), m_ProfanityTime(0),
      m_CurrentJoin(0), m_CurrentCreate(0)
{
    m_Root.m_AreaID = _ROOT_AREA;
    Tessik::Memory::MemCpy(m_Root.m_Name, L"Root", sizeof(L"Root"));
}

ChatClient::~ChatClient()
{
    // Both pending tables own their records through plain pointers. m_Rooms holds values and
    // m_Root clears itself, so neither needs a step here.
    for (_dword i = 0; i < m_PendingCreates.Number(); i++)
        delete m_PendingCreates[i];
    for (_dword i = 0; i < m_PendingJoins.Number(); i++)
        delete m_PendingJoins[i];
}

RoomInfo* ChatClient::FindRoom(_dword roomID)
{
    for (_dword i = 0; i < m_Rooms.Number(); i++)
    {
        if (m_Rooms[i].m_RoomID == roomID)
            return &m_Rooms[i];
    }
    return _null;
}

namespace
{

// Depth first, the node itself before its children, so asking for _ROOT_AREA gives the root.
AreaNode* FindBelow(AreaNode* node, _dword areaID)
{
    if (node->m_AreaID == areaID)
        return node;
    for (_dword i = 0; i < node->m_Children.Number(); i++)
    {
        AreaNode* found = FindBelow(node->m_Children[i], areaID);
        if (found != _null)
            return found;
    }
    return _null;
}

// The depth of areaID below node (its children at 1), or 0 when it is not
// there; the children are looked at before their subtrees.
_dword DepthBelow(const AreaNode* node, _dword areaID)
{
    for (_dword i = 0; i < node->m_Children.Number(); i++)
    {
        if (node->m_Children[i]->m_AreaID == areaID)
            return 1;
    }
    for (_dword i = 0; i < node->m_Children.Number(); i++)
    {
        const _dword depth = DepthBelow(node->m_Children[i], areaID);
        // One level is added for each step back up. With area 7 under area 5 under the root, the
        // call on area 5 returns 1 and the call on the root returns 2.
        if (depth != 0)
            return depth + 1;
    }
    return 0;
}

RoomRecord RecordOf(const RoomListEntry& entry)
{
    RoomRecord record = RoomRecord();
    record.m_RoomID = entry.m_RoomID;
    Tessik::Memory::MemCpy(record.m_Name, entry.m_Name, sizeof(record.m_Name));
    record.m_AreaID = entry.m_AreaID;
    record.m_RoomType = entry.m_RoomType;
    record.m_Status = entry.m_Status;
    record.m_Value = entry.m_Value;
    record.m_Owner = entry.m_Owner;
    record.m_MaxUsers = entry.m_MaxUsers;
    record.m_ChatServerID = entry.m_ChatServerID;
    return record;
}

const RoomListEntry* FindListedRoom(const AreaNode* node, _dword roomID)
{
    for (Tessik::List<RoomListEntry*>::Iterator it = node->m_Rooms.GetHead(); it.Valid(); ++it)
    {
        if ((*it)->m_RoomID == roomID)
            return *it;
    }
    for (_dword i = 0; i < node->m_Children.Number(); i++)
    {
        const RoomListEntry* found = FindListedRoom(node->m_Children[i], roomID);
        if (found != _null)
            return found;
    }
    return _null;
}

}

AreaNode* ChatClient::FindArea(_dword areaID)
{
    return FindBelow(&m_Root, areaID);
}

_dword ChatClient::GetAreaDepth(_dword areaID)
{
    // An area that is not in the tree gives 0 as well, the same answer as the root.
    return areaID == _ROOT_AREA ? 0 : DepthBelow(&m_Root, areaID);
}

RoomRecord ChatClient::GetRoomRecord(_dword roomID)
{
    const RoomListEntry* entry = FindListedRoom(&m_Root, roomID);
    return entry != _null ? RecordOf(*entry) : RoomRecord();
}

Tessik::Array<AreaNode*> ChatClient::GetSubAreas(_dword areaID)
{
    const AreaNode* area = FindArea(areaID);
    return area != _null ? area->m_Children : Tessik::Array<AreaNode*>();
}

Tessik::Array<RoomRecord> ChatClient::GetAreaRooms(_dword areaID, _dword roomTypeMask)
{
    Tessik::Array<RoomRecord> rooms;
    const AreaNode* area = FindArea(areaID);
    if (area == _null)
        return rooms;
    for (Tessik::List<RoomListEntry*>::Iterator it = area->m_Rooms.GetHead(); it.Valid(); ++it)
    {
        // Every bit of the mask must be set in the room's type: mask 3 takes types 3 and 7 but not
        // 1. A mask of 0 takes every room, as 0xFFFFFFFF does.
        if (roomTypeMask == 0xFFFFFFFF || ((*it)->m_RoomType & roomTypeMask) == roomTypeMask)
            rooms.Append(RecordOf(**it));
    }
    return rooms;
}

}
