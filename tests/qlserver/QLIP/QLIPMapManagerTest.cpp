/*
 * Tests the map that keeps one record for each connection and finds it by session and connection,
 * by handle, by QLUID or by address. A record starts with Add, which returns its handle; SetQLUID
 * then uses that handle to make the record known by its QLUID, and Remove or Clear takes it out
 * again. The tests check that the lookups agree after each of these steps and that a refused step
 * leaves the existing records unchanged. The last test uses a map that cannot grow.
 */
#include "qlserver/clienthelper/QLIP/IQLIP_MapManager.h"

#include "tests/qlserver/Support/QLTestSupport.h"

#include <gtest/gtest.h>

#include <set>

using namespace QLFC::QLIP;
using QLFC::QLUID;
using Tessik::Address;

namespace
{

// Packs type and id into the second field, so (2, 5) gives (2 << 16) | 5 = 131077. The id must
// stay below 65536 or it would run into the type. The optional last value makes ids that differ
// only at their end.
QLUID ServerQLUID(_dword type, _dword id, _dword last = 0)
{
    QLUID qluid = {};
    qluid.m_Field1 = 1;
    qluid.m_Field2 = (type << 16) | id;
    qluid.m_Field7 = last;
    return qluid;
}

// The host is just the last octet: 2 gives 127.0.0.2. The initialiser takes the type before the
// port, the other way round from the parameters.
Address Loopback(_byte host, _word port, _word type = Address::_TYPE_TCP)
{
    return Address{0x7F000000u | host, type, port};
}

class QLIPMapManagerTest : public ::testing::Test
{
protected:
    void TearDown() override { mMap->Release(); }

    // A connection of session 3 from 127.0.0.host:port to 127.0.0.1:9000.
    _dword Add(_dword connection, _byte host = 2, _word port = 5000)
    {
        // The announced, remote and local addresses use different ports, 7000, 5000 and 9000 by
        // default, so a record that mixed them up would be noticed.
        return mMap->Add(3, connection, Loopback(host, 7000), Loopback(host, port), Loopback(1, 9000), QLIP_FRAMING_QLIP);
    }

    IQLIP_MapManager* mMap = CreateQLIPMapManager(10);
    // Filled by the lookups and by Remove, and reused throughout a test. Its contents count only
    // after a call that returned true.
    ConnectionRecord mRecord = {};
};

}

TEST_F(QLIPMapManagerTest, AddRecordsAConnectionOnce)
{
    const _dword handle = Add(1);
    EXPECT_NE(0u, handle);
    // Session and connection together are the key. New addresses do not make it a new connection,
    // so Add returns 0 and the first record keeps its own, as the checks below show.
    EXPECT_EQ(0u, Add(1, 4, 6000));
    EXPECT_EQ(1u, mMap->GetCount());
    ASSERT_TRUE(mMap->Get(3, 1, mRecord));
    EXPECT_EQ(handle, mRecord.m_Handle);
    EXPECT_EQ(Loopback(2, 7000), mRecord.m_AnnouncedAddress);
    EXPECT_EQ(Loopback(2, 5000), mRecord.m_RemoteAddress);
    EXPECT_EQ(Loopback(1, 9000), mRecord.m_LocalAddress);
    EXPECT_EQ(0u, mRecord.m_QLUIDSet);
    EXPECT_TRUE(QLFC::IsQLUIDEmpty(mRecord.m_QLUID));
    EXPECT_EQ((_dword) QLIP_FRAMING_QLIP, mRecord.m_Framing);
}

TEST_F(QLIPMapManagerTest, SetQLUIDMakesTheRecordFoundByQLUIDAndStillByHandle)
{
    const _dword handle = Add(1);
    const QLUID id = ServerQLUID(2, 5);
    ASSERT_TRUE(mMap->SetQLUID(handle, id));
    ASSERT_TRUE(mMap->FindByQLUID(id, mRecord));
    EXPECT_EQ(handle, mRecord.m_Handle);
    EXPECT_EQ(1u, mRecord.m_QLUIDSet);
    ASSERT_TRUE(mMap->FindByHandle(handle, mRecord));
    EXPECT_TRUE(QLFC::IsSameQLUID(id, mRecord.m_QLUID));
    // Only a record without a QLUID can get one.
    EXPECT_FALSE(mMap->SetQLUID(handle, ServerQLUID(2, 6)));
    // The refused QLUID must not be left in the lookup either, or it would lead to a record that
    // carries another one.
    EXPECT_FALSE(mMap->FindByQLUID(ServerQLUID(2, 6), mRecord));
}

TEST_F(QLIPMapManagerTest, QLUIDsAreMatchedOnAllTheirBytes)
{
    // Same second field, so the same chain: only the last byte tells them apart.
    const _dword first = Add(1);
    const _dword second = Add(2, 3);
    ASSERT_TRUE(mMap->SetQLUID(first, ServerQLUID(2, 5, 1)));
    ASSERT_TRUE(mMap->SetQLUID(second, ServerQLUID(2, 5, 2)));
    ASSERT_TRUE(mMap->FindByQLUID(ServerQLUID(2, 5, 2), mRecord));
    EXPECT_EQ(second, mRecord.m_Handle);
    // A third id with the same second field, 131077, runs through the same chain and must find
    // neither record.
    EXPECT_FALSE(mMap->FindByQLUID(ServerQLUID(2, 5, 3), mRecord));
}

TEST_F(QLIPMapManagerTest, SetQLUIDOfAQLUIDInUseChangesNothing)
{
    const _dword first = Add(1);
    const _dword second = Add(2, 3);
    ASSERT_TRUE(mMap->SetQLUID(first, ServerQLUID(2, 5)));
    EXPECT_FALSE(mMap->SetQLUID(second, ServerQLUID(2, 5)));
    // The refusal must come before the record is touched: had the QLUID been written first, the
    // second record would count as named and could never get another.
    ASSERT_TRUE(mMap->Get(3, 2, mRecord));
    EXPECT_EQ(0u, mRecord.m_QLUIDSet);
    EXPECT_TRUE(QLFC::IsQLUIDEmpty(mRecord.m_QLUID));
    ASSERT_TRUE(mMap->FindByQLUID(ServerQLUID(2, 5), mRecord));
    EXPECT_EQ(first, mRecord.m_Handle);
    // The second can still get a QLUID of its own.
    EXPECT_TRUE(mMap->SetQLUID(second, ServerQLUID(2, 6)));
}

TEST_F(QLIPMapManagerTest, RemoveTakesTheRecordOutOfEveryLookup)
{
    // One record with a QLUID and one without, because only the first is in the QLUID lookup and
    // Remove has to cope with both.
    const _dword named = Add(1);
    const _dword unnamed = Add(2, 3);
    const QLUID id = ServerQLUID(2, 5);
    mMap->SetQLUID(named, id);
    struct Case
    {
        _dword connection;
        _dword handle;
    };
    for (const Case& c : {Case{1, named}, Case{2, unnamed}})
    {
        // Remove hands out the record it takes away, so the handle can still be checked
        // afterwards.
        ASSERT_TRUE(mMap->Remove(3, c.connection, mRecord)) << c.connection;
        EXPECT_EQ(c.handle, mRecord.m_Handle);
        EXPECT_FALSE(mMap->Remove(3, c.connection, mRecord));
        EXPECT_FALSE(mMap->Get(3, c.connection, mRecord));
        EXPECT_FALSE(mMap->FindByHandle(c.handle, mRecord));
    }
    EXPECT_FALSE(mMap->FindByQLUID(id, mRecord));
    EXPECT_EQ(0u, mMap->GetCount());
    // The QLUID and the connection are free for a new record.
    const _dword again = Add(1);
    EXPECT_TRUE(mMap->SetQLUID(again, id));
}

TEST_F(QLIPMapManagerTest, HandlesOfRemovedRecordsNameNothingNew)
{
    std::set<_dword> handles;
    // Only one record is alive at a time, so storage can be reused from round to round. The handle
    // must still be new each time, or an old handle kept by a caller would suddenly name a
    // different connection.
    for (_dword round = 0; round < 20; round++)
    {
        const _dword handle = Add(1);
        ASSERT_NE(0u, handle);
        EXPECT_TRUE(handles.insert(handle).second) << "handle " << handle << " given twice";
        ASSERT_TRUE(mMap->Remove(3, 1, mRecord));
        EXPECT_FALSE(mMap->FindByHandle(handle, mRecord));
    }
}

TEST_F(QLIPMapManagerTest, AddressLookupsFindTheFirstRecordAdded)
{
    const _dword first = Add(1, 2, 5000);
    Add(2, 2, 5001);
    Add(3, 2, 5000);
    mMap->Add(3, 4, Address(), Loopback(2, 5000, Address::_TYPE_UDP), Loopback(4, 9000), QLIP_FRAMING_QLIP);
    ASSERT_TRUE(mMap->FindByAddress(Loopback(2, 5000), mRecord));
    EXPECT_EQ(first, mRecord.m_Handle);
    // The same IP and port as record 1 but UDP: the address type is part of the match, so this
    // finds record 4.
    ASSERT_TRUE(mMap->FindByAddress(Loopback(2, 5000, Address::_TYPE_UDP), mRecord));
    EXPECT_EQ(4u, mRecord.m_ConnectionID);
    EXPECT_FALSE(mMap->FindByAddress(Loopback(2, 5002), mRecord));
    ASSERT_TRUE(mMap->FindByLocalIP(0x7F000001, mRecord));
    EXPECT_EQ(first, mRecord.m_Handle);
    ASSERT_TRUE(mMap->FindByLocalIP(0x7F000004, mRecord));
    EXPECT_EQ(4u, mRecord.m_ConnectionID);
    EXPECT_FALSE(mMap->FindByLocalIP(0x7F000009, mRecord));
}

TEST_F(QLIPMapManagerTest, MoreConnectionsThanPreallocatedAreAccepted)
{
    // The fixture's map is created for 10 connections, so the eleventh is the first that needs
    // more room. The second loop checks that growing lost none of the earlier ones.
    for (_dword connection = 1; connection <= 11; connection++)
    {
        const _dword handle = Add(connection, (_byte) connection);
        ASSERT_NE(0u, handle) << connection;
        ASSERT_TRUE(mMap->SetQLUID(handle, ServerQLUID(2, connection))) << connection;
    }
    EXPECT_EQ(11u, mMap->GetCount());
    for (_dword connection = 1; connection <= 11; connection++)
    {
        ASSERT_TRUE(mMap->FindByQLUID(ServerQLUID(2, connection), mRecord)) << connection;
        EXPECT_EQ(connection, mRecord.m_ConnectionID);
    }
}

TEST_F(QLIPMapManagerTest, ClearForgetsEveryRecord)
{
    mMap->SetQLUID(Add(1), ServerQLUID(2, 5));
    Add(2, 3);
    mMap->Clear();
    EXPECT_EQ(0u, mMap->GetCount());
    EXPECT_FALSE(mMap->FindByQLUID(ServerQLUID(2, 5), mRecord));
    EXPECT_FALSE(mMap->FindByAddress(Loopback(3, 5000), mRecord));
    // Connection 1 was in the map before Clear, so this Add would be refused with 0 if its key had
    // been left behind.
    EXPECT_NE(0u, Add(1));
}

TEST(QLIPMapManagerPoolTest, ExhaustedMapRefusesANewRecordAndKeepsTheOthers)
{
    // With 0 as the second argument the map stays at 2 records. The fixture leaves that argument
    // at its default, and there the map grows.
    IQLIP_MapManager* map = CreateQLIPMapManager(2, 0);
    const Address any = {};
    EXPECT_NE(0u, map->Add(1, 1, any, any, any, QLIP_FRAMING_QLIP));
    EXPECT_NE(0u, map->Add(1, 2, any, any, any, QLIP_FRAMING_QLIP));
    {
        // Catches the assert that the refused Add raises. The block ends its life at once, so
        // later asserts are not swallowed by it.
        AssertRecorder asserts;
        EXPECT_EQ(0u, map->Add(1, 3, any, any, any, QLIP_FRAMING_QLIP));
        EXPECT_TRUE(asserts.Reported(L"nodeNum > 0"));
    }
    ConnectionRecord record = {};
    EXPECT_EQ(2u, map->GetCount());
    EXPECT_FALSE(map->Get(1, 3, record));
    ASSERT_TRUE(map->Remove(1, 1, record));
    // The same key that was refused above. It succeeds now because Remove freed a place and the
    // failed Add left nothing behind for connection 3.
    const _dword handle = map->Add(1, 3, any, any, any, QLIP_FRAMING_QLIP);
    EXPECT_NE(0u, handle);
    EXPECT_TRUE(map->SetQLUID(handle, ServerQLUID(2, 5)));
    map->Release();
}
