// The check command: every manifest entry of the package must be in the pack
// with the bytes its checksums describe. Nothing is deleted.
#include "tools/PackTool/PackTool.h"

#include "Source/Common/Files/ByteBuffer.h"
#include "Source/Common/Files/TextReader.h"
#include "Source/Common/Hashing/MD5.h"
#include "Source/Common/Text/TraceText.h"
#include "Source/Storage/Manager/ResourceManager.h"
#include "Source/Storage/Names/ResourceName.h"

namespace PackTool
{

namespace
{

// Carried through the manifest enumeration as its user pointer. mPackage holds the normalised
// name, and mFailed counts missing and damaged entries together, each entry once.
struct CheckState
{
    Tessik::IResourceManager* mManager;
    Tessik::String mPackage;
    _dword mChecked;
    _dword mFailed;
};

// Returns _true for failed entries as well; the outcome is kept in the counters of the state, not
// in the return value.
_bool CheckEntry(const _char* realName, const _char* logicName, _dword, const Tessik::MD5Code* checksum,
                 const Tessik::MD5Code*, _dword, _dword, void* user1, void*)
{
    CheckState& state = *static_cast<CheckState*>(user1);
    // Entries of other packages are passed over uncounted, so a manifest may cover more than the
    // pack being checked.
    if (!Tessik::ResourceName::IsMountPrefix(state.mPackage, realName))
        return _true;
    state.mChecked++;
    // Presence is asked first, by the logic name, so that a missing resource is reported as
    // missing and not as damaged. The printed name is the real one.
    if (!state.mManager->SearchResource(logicName, nullptr, nullptr))
    {
        Print(L"missing %s\n", Tessik::TraceText(realName).Get());
        state.mFailed++;
    }
    else if (!state.mManager->CheckResource(logicName, checksum, 0))
    {
        Print(L"damaged %s\n", Tessik::TraceText(realName).Get());
        state.mFailed++;
    }
    return _true;
}

// 0 when the file cannot be read or the manager does not take its text.
_bool LoadManifestFile(Tessik::IResourceManager& manager, Tessik::StringPtr manifest)
{
    Tessik::TextReader reader;
    return reader.LoadFile(manifest) && manager.LoadTextManifest(reader, 0);
}

int CheckWith(Tessik::ResourceManager& manager, Tessik::StringPtr pack, Tessik::StringPtr package,
              Tessik::StringPtr manifest)
{
    // The pack is mounted under the package name before the manifest is loaded; if it does not
    // open, the manifest is not read at all.
    if (!manager.OpenPackArchiveReadOnly(pack, package) || !LoadManifestFile(manager, manifest))
    {
        Print(L"cannot open %s or %s\n", (const _char*) pack, (const _char*) manifest);
        return 1;
    }
    CheckState state = { &manager, Tessik::ResourceName::Normalised(package), 0, 0 };
    manager.EnumerateManifest(CheckEntry, &state, nullptr, nullptr);
    Print(L"%u checked, %u failed\n", state.mChecked, state.mFailed);
    // A manifest without an entry for the package prints "0 checked, 0 failed" and returns 0.
    return state.mFailed == 0 ? 0 : 1;
}

}

// Checking only reads: the pack is opened read-only on a manager of its own.
int Check(Tessik::StringPtr pack, Tessik::StringPtr package, Tessik::StringPtr manifest)
{
    Tessik::ResourceManager manager;
    return CheckWith(manager, pack, package, manifest);
}

}
