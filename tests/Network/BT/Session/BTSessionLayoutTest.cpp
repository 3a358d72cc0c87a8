// The BT session's face as a module built by another compiler reaches it:
// member functions with the object in ECX, called by slot through a plain
// table of function pointers; and the network manager's slots that make,
// find and release BT sessions.
#include "tests/Network/BT/Support/BTSessionFixture.h"

#include "Source/Storage/Download/GameMainManifestInfo.h"
#include "tests/Support/WideText.h"

using namespace Tessik;
using BTTest::BTSessionFixture;

namespace
{

// With thiscall the first argument travels in ECX and the rest on the stack, so each type writes
// the object as an explicit first parameter. The called function removes the stack arguments
// itself; a type with the wrong number of them would upset the caller's stack.
typedef void(__attribute__((thiscall)) * SetCallbackSlot)(void*, void*);
typedef _dword(__attribute__((thiscall)) * QuerySlot)(void*);
typedef void(__attribute__((thiscall)) * SetIntSlot)(void*, int);
typedef void(__attribute__((thiscall)) * SetTextSlot)(void*, const _char*);
typedef void*(__attribute__((thiscall)) * PointerSlot)(void*);
typedef _dword(__attribute__((thiscall)) * StartCheckFileSlot)(void*, const _char*, const MD5Code*, _dword, float**);
typedef _dword(__attribute__((thiscall)) * GetTaskInfoSlot)(void*, _dword, IBTSession::TaskInfo*);
typedef _dword(__attribute__((thiscall)) * ThreeArgumentSlot)(void*, _dword, _dword, _dword);
typedef _dword(__attribute__((thiscall)) * TakeManifestSlot)(void*, GameMainManifestInfo*, _dword);
typedef _dword(__attribute__((thiscall)) * EnableSlot)(void*, _dword);

// An object with virtual functions begins with a pointer to its function table; this reads that
// pointer, so slots[n] is the n-th virtual function counted from 0.
void* const* SlotsOf(IBTSession* session)
{
    return *reinterpret_cast<void* const* const*>(session);
}

void OnReceiveMessage(_dword, _dword)
{
}

}

TEST_F(BTSessionFixture, SlotsAnswerThroughAPlainTableOfFunctionPointers)
{
    IBTSession* session = mManager->CreateBTSession(7, 8);
    ASSERT_NE(nullptr, session);
    BTSession* own = static_cast<BTSession*>(session);
    // Equal pointers mean that no offset lies between class and interface, so own can check
    // through normal calls what the slots did to session.
    EXPECT_EQ(static_cast<void*>(session), static_cast<void*>(own)) << "the interface is the first base";
    void* const* slots = SlotsOf(session);

    // The slot numbers are the contract with the calling module: a virtual function added, removed
    // or moved ahead of one of them shifts it, and the calls here then reach the wrong function.
    reinterpret_cast<SetCallbackSlot>(slots[14])(session, reinterpret_cast<void*>(OnReceiveMessage));
    EXPECT_EQ(0u, reinterpret_cast<QuerySlot>(slots[24])(session));
    reinterpret_cast<SetIntSlot>(slots[49])(session, 51200);
    EXPECT_EQ(51200, own->GetMaxDownloadSpeed());
    reinterpret_cast<SetIntSlot>(slots[50])(session, 0);
    EXPECT_EQ(0, own->GetMaxUploadSpeed());

    reinterpret_cast<SetTextSlot>(slots[74])(session, L"VKOB");
    const String* prefix = static_cast<const String*>(reinterpret_cast<PointerSlot>(slots[75])(session));
    EXPECT_EQ(L"vkob", TestSupport::Text(*prefix));

    const MD5Code hash;
    float* progress = nullptr;
    // The new task must show up through the other slots as well: one task counted by slot 61, and
    // its size 12 and name given back by slot 63.
    const _dword task = reinterpret_cast<StartCheckFileSlot>(slots[41])(session, L"a.pak", &hash, 12, &progress);
    EXPECT_NE(0u, task);
    EXPECT_NE(nullptr, progress);
    EXPECT_EQ(1u, reinterpret_cast<QuerySlot>(slots[61])(session));
    IBTSession::TaskInfo info = {};
    EXPECT_EQ(1u, reinterpret_cast<GetTaskInfoSlot>(slots[63])(session, task, &info));
    EXPECT_EQ(12u, info.mSize);
    EXPECT_EQ(L"a.pak", std::wstring(info.mName));
    EXPECT_EQ(0u, reinterpret_cast<ThreeArgumentSlot>(slots[64])(session, 1, 2, 3));

    EXPECT_EQ(static_cast<void*>(own->GetStatistics()), reinterpret_cast<PointerSlot>(slots[69])(session));
    GameMainManifestInfo manifest;
    // No manifest was requested in this test, so there is none to take.
    EXPECT_EQ(0u, reinterpret_cast<TakeManifestSlot>(slots[77])(session, &manifest, 1));
    EXPECT_EQ(1u, reinterpret_cast<EnableSlot>(slots[79])(session, 1));
}

TEST_F(BTSessionFixture, TheManagerMakesFindsAndReleasesBTSessions)
{
    IBTSession* session = mManager->CreateBTSession(7, 8);
    ASSERT_NE(nullptr, session);
    EXPECT_EQ(session, mManager->GetBTSession(7));
    // Id 7 is still in use, so a second session under it is refused. The next call fails although
    // id 8 is free, because its second argument is 0.
    EXPECT_EQ(nullptr, mManager->CreateBTSession(7, 8));
    EXPECT_EQ(nullptr, mManager->CreateBTSession(8, 0));
    EXPECT_NE(nullptr, mManager->GetSession(7));
    // A plain session of another id is no BT session.
    ASSERT_NE(nullptr, mManager->CreateSession(9, 8));
    EXPECT_EQ(nullptr, mManager->GetBTSession(9));
    // Release takes the address of the caller's pointer and sets it to null; the id is then gone
    // from the BT lookup and from the general one.
    mManager->ReleaseBTSession(&session);
    EXPECT_EQ(nullptr, session);
    EXPECT_EQ(nullptr, mManager->GetBTSession(7));
    EXPECT_EQ(nullptr, mManager->GetSession(7));
}
