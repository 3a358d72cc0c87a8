// The game library VKGameMain.dll: its load through the resource manager, the
// game object its export makes, and its release.
#include "VKShell/Context/GameMain.h"
#include "VKShell/Context/VKShellContext.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Modules/Library.h"
#include "Source/Storage/Faces/IResourceManager.h"

void VKShellContext::LoadGameLibrary(const _char* name)
{
    if (mGameLibrary != _null)
        return;
    // Set before the load is tried, so the ID is -1 even if the load fails.
    mGameMainTaskID = (_dword) -1;
    Tessik::IResourceManager* resources = Tessik::GetResourceManagerSingleton();
    Tessik::Library* library = resources != _null ? resources->LoadLibrary(name, 1) : _null;
    TESSIK_ASSERT(library != _null);
    // A failed load stores null, so a later call tries again.
    mGameLibrary = library;
}

GameMain* VKShellContext::CreateGameMain()
{
    TESSIK_ASSERT(mGameLibrary != _null);
    TESSIK_ASSERT(mGameMain == _null);
    if (mGameLibrary == _null || mGameMain != _null)
        return _null;
    CreateGameMainFunction createfunction =
        reinterpret_cast<CreateGameMainFunction>(mGameLibrary->GetProcAddress(L"CreateGameMain"));
    TESSIK_ASSERT(createfunction != _null);
    if (createfunction == _null)
        return _null;
    GameMain* gamemain = createfunction();
    TESSIK_ASSERT(gamemain != _null);
    // The caller has to store the result in mGameMain, as FinishDebugConfig does; until then a
    // second call would pass the check above and make another object.
    return gamemain;
}

void VKShellContext::UnloadGameLibrary()
{
    if (mGameLibrary == _null)
        return;
    // The object goes first because its code lies in the library; calling Release after
    // FreeLibrary could jump into unmapped memory.
    if (mGameMain != _null)
        mGameMain->Release();
    // Cleared so that CreateGameMain accepts a new object after the next load.
    mGameMain = _null;
    Tessik::IResourceManager* resources = Tessik::GetResourceManagerSingleton();
    if (resources != _null)
        resources->FreeLibrary(mGameLibrary);
    mGameLibrary = _null;
}
