// GameMain: the game object that VKGameMain.dll makes through its export
// CreateGameMain. The launcher calls three of its operations by slot; the slots
// in between belong to the game. Binary contract: no virtual destructor, one
// name per slot, thiscall, plain 32-bit arguments.
#pragma once

#include "Common/TessikTypes.h"

namespace QLClientHelper1 { class IClientFramework; }
struct LaunchSettings;

class GameMain
{
public:
    // Slot 0: destroys the object.
    virtual void Release() = 0;
    virtual void GameSlot1() = 0;
    virtual void GameSlot2() = 0;
    virtual void GameSlot3() = 0;
    // Slot 4: hands the game the account name, the client framework (may be
    // null) and the launch settings, which stay owned by the launcher.
    virtual void Initialize(const _char* userName, QLClientHelper1::IClientFramework* framework,
                            LaunchSettings* settings) = 0;
    // Slot 5: runs the game on the calling thread; non-zero asks the launcher to
    // start itself again.
    virtual int Run() = 0;
};

typedef GameMain* (*CreateGameMainFunction)();
