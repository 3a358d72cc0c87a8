// The request face's slot order, called the way a module of the other
// compiler calls it: through a plain table of thiscall pointers with the
// argument words of each slot. Before Initialize every operation names
// itself in one refusal line, which shows which one a slot reached.
#include "tests/qlserver/Support/FrameworkFixture.h"

#include "Source/Common/Diagnostics/Trace.h"

#include "tests/qlserver/Support/QLTestSupport.h"

#include <new>
#include <string>

using namespace QLClientHelper1;

namespace
{

// Drives the request interface purely by slot number: a table pairs each index with an operation's
// name, its count of argument words and the shape of its result. The helpers take the function
// pointer out of the object's table and call it with just that many words. Under thiscall the
// callee removes its stack arguments, so a wrong count in the table would unbalance the stack. One
// test walks the whole table on a framework that was not initialized, the other walks selected
// slots on a started one, and both recognise the operation reached by its name in the log.
typedef _dword _w;
typedef _dword(__thiscall* Slot0)(void*);
typedef _dword(__thiscall* Slot1)(void*, _w);
typedef _dword(__thiscall* Slot2)(void*, _w, _w);
typedef _dword(__thiscall* Slot3)(void*, _w, _w, _w);
typedef _dword(__thiscall* Slot4)(void*, _w, _w, _w, _w);
typedef _dword(__thiscall* Slot5)(void*, _w, _w, _w, _w, _w);
typedef _dword(__thiscall* Slot6)(void*, _w, _w, _w, _w, _w, _w);
typedef _dword(__thiscall* Slot7)(void*, _w, _w, _w, _w, _w, _w, _w);
typedef _dword(__thiscall* Slot9)(void*, _w, _w, _w, _w, _w, _w, _w, _w, _w);
// A slot that returns a record by value takes the caller's place for it as
// its first stack word and hands that address back.
typedef void*(__thiscall* ValueSlot1)(void*, void* result, _w);
typedef void*(__thiscall* ValueSlot2)(void*, void* result, _w, _w);

// Selects the calling form and the check. The two _ASSERTS slots are expected to raise an
// assertion and leave the log empty, where the other kinds must write the refusal line.
enum Kind
{
    _WORD_RESULT,
    _ASSERTS,
    _RECORD_RESULT,
    _AREA_ARRAY_RESULT,
    _RECORD_ARRAY_RESULT,
};

struct SlotCase
{
    // Must equal the entry's position in sSlots, because the second test uses a slot number
    // directly as an array index.
    int mSlot;
    const wchar_t* mName;
    // Counts the argument words without the object pointer and without the hidden result address.
    // GetRoomRecord has 1 here, though its call passes two stack words: the place for the record
    // and the argument.
    int mWords;
    Kind mKind;
};

// The order is the interface's slot order, so an operation inserted or moved there needs the same
// change here, with the numbers after it shifted.
const SlotCase sSlots[] = {
    { 0, L"ConnectIS", 0, _WORD_RESULT },
    { 1, L"CloseConnection", 0, _ASSERTS },
    { 2, L"Validate", 2, _WORD_RESULT },
    { 3, L"SendClientInfo", 5, _WORD_RESULT },
    { 4, L"RegisterUserAccount", 2, _WORD_RESULT },
    { 5, L"Reserved5", 0, _WORD_RESULT },
    { 6, L"Disconnect", 0, _ASSERTS },
    { 7, L"ClearPendingRooms", 0, _WORD_RESULT },
    { 8, L"ChangePassword", 4, _WORD_RESULT },
    { 9, L"ModifyMoney", 4, _WORD_RESULT },
    { 10, L"QueryISList", 1, _WORD_RESULT },
    { 11, L"QueryFSList", 1, _WORD_RESULT },
    { 12, L"QueryAvailableVersion", 1, _WORD_RESULT },
    { 13, L"QuerySysInfo", 1, _WORD_RESULT },
    { 14, L"ReportText", 1, _WORD_RESULT },
    { 15, L"SetHidden", 1, _WORD_RESULT },
    { 16, L"GetAreaDepth", 1, _WORD_RESULT },
    { 17, L"GetRoomRecord", 1, _RECORD_RESULT },
    { 18, L"FindArea", 1, _WORD_RESULT },
    { 19, L"GetParentAreaID", 1, _WORD_RESULT },
    { 20, L"ModifyUserInfo", 3, _WORD_RESULT },
    { 21, L"QueryAccountInfo", 2, _WORD_RESULT },
    { 22, L"QueryAccountName", 3, _WORD_RESULT },
    { 23, L"QueryOnlineUserName", 3, _WORD_RESULT },
    { 24, L"Reserved24", 5, _WORD_RESULT },
    { 25, L"QueryAreaList", 2, _WORD_RESULT },
    { 26, L"QueryRoomList", 3, _WORD_RESULT },
    { 27, L"QueryUserList", 3, _WORD_RESULT },
    { 28, L"QueryAllAreaList", 1, _WORD_RESULT },
    { 29, L"GetSubAreas", 1, _AREA_ARRAY_RESULT },
    { 30, L"GetAreaRooms", 2, _RECORD_ARRAY_RESULT },
    { 31, L"SetGameUserInfo", 3, _WORD_RESULT },
    { 32, L"ReloadUserInfo", 5, _WORD_RESULT },
    { 33, L"KickRoomUser", 3, _WORD_RESULT },
    { 34, L"JoinRoom", 6, _WORD_RESULT },
    { 35, L"JoinRoomByName", 5, _WORD_RESULT },
    { 36, L"JoinRoomOnServer", 4, _WORD_RESULT },
    { 37, L"CreateRoom", 9, _WORD_RESULT },
    { 38, L"InviteUserToRoom", 5, _WORD_RESULT },
    { 39, L"AnswerInvitation", 6, _WORD_RESULT },
    { 40, L"SetRoomInfo", 3, _WORD_RESULT },
    { 41, L"QueryRoomInfo", 3, _WORD_RESULT },
    { 42, L"QueryUserInfo", 4, _WORD_RESULT },
    { 43, L"Chat", 4, _WORD_RESULT },
    { 44, L"CancelMatch", 2, _WORD_RESULT },
    { 45, L"GetRoomMap", 0, _WORD_RESULT },
    { 46, L"FindRoom", 1, _WORD_RESULT },
    { 47, L"QueryUserAccountInfo", 5, _WORD_RESULT },
    { 48, L"StartGame", 2, _WORD_RESULT },
    { 49, L"QuitRoom", 2, _WORD_RESULT },
    { 50, L"LoginBuddyServer", 3, _WORD_RESULT },
    { 51, L"GetBuddyServerID", 0, _WORD_RESULT },
    { 52, L"Logout", 0, _WORD_RESULT },
    { 53, L"AddBuddyByName", 1, _WORD_RESULT },
    { 54, L"AddBuddy", 3, _WORD_RESULT },
    { 55, L"GetBuddyList", 0, _WORD_RESULT },
    { 56, L"SendBuddyChat", 2, _WORD_RESULT },
    { 57, L"AddToBlackList", 2, _WORD_RESULT },
    { 58, L"RemoveFromBlackList", 2, _WORD_RESULT },
    { 59, L"SendDataToUserByName", 4, _WORD_RESULT },
    { 60, L"SendDataToUser", 4, _WORD_RESULT },
    { 61, L"RemoveBuddy", 2, _WORD_RESULT },
    { 62, L"ConfigBuddyStatus", 4, _WORD_RESULT },
    { 63, L"InviteBuddyToRoom", 9, _WORD_RESULT },
    { 64, L"AnswerBuddyInvitation", 6, _WORD_RESULT },
    { 65, L"QueryNews", 2, _WORD_RESULT },
    { 66, L"SendGuildDataRequest", 7, _WORD_RESULT },
    { 67, L"SendVKDataRequest", 7, _WORD_RESULT },
    { 68, L"SendGuildData", 6, _WORD_RESULT },
    { 69, L"SendDSPData", 3, _WORD_RESULT },
    { 70, L"SellItem", 2, _WORD_RESULT },
    { 71, L"CancelItem", 2, _WORD_RESULT },
    { 72, L"QueryPolicy", 0, _WORD_RESULT },
    { 73, L"GiftItem", 5, _WORD_RESULT },
    { 74, L"BuyItem", 5, _WORD_RESULT },
    { 75, L"QueryItem", 5, _WORD_RESULT },
    { 76, L"QueryAllMessages", 0, _WORD_RESULT },
    { 77, L"QueryMessage", 1, _WORD_RESULT },
    { 78, L"DeleteMessage", 4, _WORD_RESULT },
    { 79, L"WithdrawItem", 4, _WORD_RESULT },
    { 80, L"QueryProfanity", 1, _WORD_RESULT },
    { 81, L"ChangeServerStatus", 2, _WORD_RESULT },
    { 82, L"LoginInToMMS", 2, _WORD_RESULT },
    { 83, L"SendDispatchRes", 7, _WORD_RESULT },
    { 84, L"ReportGameResult", 5, _WORD_RESULT },
    { 85, L"ReportGameServerStatus", 6, _WORD_RESULT },
    { 86, L"ReportPreassignedGame", 6, _WORD_RESULT },
    { 87, L"GetVKDS", 0, _WORD_RESULT },
    { 88, L"GetGLS", 1, _WORD_RESULT },
};

void* SlotAt(void* object, int index)
{
    // The object's first word points to its function table, and entry index of that table is the
    // slot. This holds only if the pointer was converted to the interface type before it became a
    // void pointer.
    return (*static_cast<void***>(object))[index];
}

// Calls a slot that returns one word with words zero-valued arguments, the
// first of them replaced by first.
_dword CallWords(void* object, int slot, int words, _w first)
{
    void* f = SlotAt(object, slot);
    // The table has no operation of eight words, hence the gap between 7 and 9. A new word count
    // needs its own typedef and case here.
    switch (words)
    {
    case 0: return reinterpret_cast<Slot0>(f)(object);
    case 1: return reinterpret_cast<Slot1>(f)(object, first);
    case 2: return reinterpret_cast<Slot2>(f)(object, first, 0);
    case 3: return reinterpret_cast<Slot3>(f)(object, first, 0, 0);
    case 4: return reinterpret_cast<Slot4>(f)(object, first, 0, 0, 0);
    case 5: return reinterpret_cast<Slot5>(f)(object, first, 0, 0, 0, 0);
    case 6: return reinterpret_cast<Slot6>(f)(object, first, 0, 0, 0, 0, 0);
    case 7: return reinterpret_cast<Slot7>(f)(object, first, 0, 0, 0, 0, 0, 0);
    case 9: return reinterpret_cast<Slot9>(f)(object, first, 0, 0, 0, 0, 0, 0, 0, 0);
    }
    // No call is made for an unknown count. The recorded failure matters because the 0 returned
    // below is also the value the tests expect of a refusing slot.
    ADD_FAILURE() << "no caller for " << words << " words";
    return 0;
}

// Calls a slot that returns a value of type T, and reports whether it came
// back empty (T's Number() == 0, or an all-zero record).
template <typename T>
bool CallForValue(void* object, int slot, int words)
{
    // Raw aligned storage, since the called slot constructs the value in it. A default-constructed
    // T here would be overwritten without being destroyed.
    alignas(T) unsigned char place[sizeof(T)];
    void* f = SlotAt(object, slot);
    // Every count other than 1 takes the two-argument form, so the table may give an array slot
    // only 1 or 2 words.
    void* back = words == 1 ? reinterpret_cast<ValueSlot1>(f)(object, place, 7)
                            : reinterpret_cast<ValueSlot2>(f)(object, place, 7, 0xFFFFFFFF);
    EXPECT_EQ(static_cast<void*>(place), back);
    T* value = static_cast<T*>(back);
    // Read before the destructor call below, which is needed because nothing else ends the life of
    // an object built in raw storage.
    const bool empty = value->Number() == 0;
    value->~T();
    return empty;
}

// RoomRecord is judged by its bytes instead of a Number() call.
template <>
bool CallForValue<RoomRecord>(void* object, int slot, int words)
{
    RoomRecord record;
    // The fill makes an untouched record differ from a zeroed one, so a slot that returns without
    // writing all of it fails the comparison.
    memset(&record, 0xCD, sizeof(record));
    EXPECT_EQ(1, words);
    void* back = reinterpret_cast<ValueSlot1>(SlotAt(object, slot))(object, &record, 7);
    EXPECT_EQ(static_cast<void*>(&record), back);
    const RoomRecord zero = RoomRecord();
    return memcmp(&zero, &record, sizeof(record)) == 0;
}

}

TEST_F(ClientFrameworkTest, EverySlotReachesItsOperationAndBeforeInitializeEachRefusesWithOneLine)
{
    ClientFramework* framework = NewFramework();
    framework->SetLog(&mLog);
    // The conversion selects the IUIProcessor part of the framework, whose first word is the table
    // that SlotAt reads.
    void* object = static_cast<IUIProcessor*>(framework);
    const Tessik::String text(L"report");
    // The loop bound below is the literal 89. A fatal check here stops the test before the loop
    // could run past a shorter table.
    ASSERT_EQ(89u, sizeof(sSlots) / sizeof(sSlots[0]));
    for (int i = 0; i < 89; i++)
    {
        const SlotCase& c = sSlots[i];
        // Fatal, since a misplaced entry would call a slot with another operation's word count.
        ASSERT_EQ(i, c.mSlot);
        SCOPED_TRACE(c.mName);
        // Emptied on each pass so that the comparison below sees the lines of this slot alone.
        mLog.mLines.clear();
        AssertRecorder asserts;
        switch (c.mKind)
        {
        case _WORD_RESULT:
            // Slot 14, ReportText, gets the address of a string, and the others get zero. The cast
            // to one word relies on 32-bit pointers.
            EXPECT_EQ(0u, CallWords(object, c.mSlot, c.mWords, c.mSlot == 14 ? (_w) &text : 0));
            break;
        case _ASSERTS:
            // The result is not checked; for these slots the assertion and the empty log are the
            // evidence.
            CallWords(object, c.mSlot, c.mWords, 0);
            break;
        case _RECORD_RESULT:
            EXPECT_TRUE(CallForValue<RoomRecord>(object, c.mSlot, c.mWords));
            break;
        case _AREA_ARRAY_RESULT:
            EXPECT_TRUE(CallForValue<Tessik::Array<AreaNode*>>(object, c.mSlot, c.mWords));
            break;
        case _RECORD_ARRAY_RESULT:
            EXPECT_TRUE(CallForValue<Tessik::Array<RoomRecord>>(object, c.mSlot, c.mWords));
            break;
        }
        if (c.mKind == _ASSERTS)
        {
            EXPECT_TRUE(asserts.Reported(L"_null != m_pIAC"));
            EXPECT_TRUE(mLog.mLines.empty());
        }
        else
        {
            // Comparing with a one-element vector also fails on a second line. Slot 10 must give
            // exactly "[FRMWK] ERROR QueryISList, Not Initialized".
            EXPECT_EQ(std::vector<std::wstring>{ std::wstring(L"[FRMWK] ERROR ") + c.mName + L", Not Initialized" },
                      mLog.mLines);
        }
    }
    // The calls are not cleared between passes, so this one check covers all 89 slots.
    EXPECT_TRUE(mLink->mCalls.empty());
    framework->Release();
}

TEST_F(ClientFrameworkTest, ARequestOfAServiceWithoutAClientWritesOneLineAndTouchesNothing)
{
    Start();
    void* object = static_cast<IUIProcessor*>(mFramework);
    // Pairs a slot with the service name expected in its refusal. Slot 85 is absent although its
    // neighbours 84 and 86 are listed.
    const struct
    {
        int mSlot;
        const wchar_t* mService;
    } unserved[] = {
        { 44, L"MP" },        { 50, L"BP" },    { 51, L"BP" }, { 52, L"BP" },        { 53, L"BP" },        { 54, L"BP" },
        { 55, L"BP" },        { 56, L"BP" },    { 57, L"BP" }, { 58, L"BP" },        { 59, L"BP" },        { 60, L"BP" },
        { 61, L"BP" },        { 62, L"BP" },    { 63, L"BP" }, { 64, L"BP" },        { 76, L"BP" },        { 77, L"BP" },
        { 78, L"BP" },        { 81, L"MP" },    { 82, L"MP" }, { 83, L"MP" },        { 84, L"MP" },        { 86, L"MP" },
    };
    for (const auto& u : unserved)
    {
        const SlotCase& c = sSlots[u.mSlot];
        SCOPED_TRACE(c.mName);
        mLog.mLines.clear();
        mLink->mCalls.clear();
        EXPECT_EQ(0u, CallWords(object, c.mSlot, c.mWords, 0));
        // Slot 44 must give "[FRMWK] ERROR CancelMatch, No MP Service". The name shows which slot
        // was reached, the service which client was looked for.
        EXPECT_EQ(std::vector<std::wstring>{ std::wstring(L"[FRMWK] ERROR ") + c.mName + L", No " + u.mService +
                                             L" Service" },
                  mLog.mLines);
        EXPECT_TRUE(mLink->mCalls.empty());
    }
}
