// Libraries through storage: loads by resource name from a loose file in the
// current folder, from a checked temporary copy or straight from memory,
// reference-counted and kept until the manager is destroyed; and the debug
// symbol files that crash reports want beside the program.
#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Files/ByteBuffer.h"
#include "Source/Common/Files/FileSystem.h"
#include "Source/Common/Hashing/MD5.h"
#include "Source/Common/Modules/Library.h"
#include "Source/Common/System/System.h"
#include "Source/Common/Text/StringFormatter.h"
#include "Source/Common/Text/TraceText.h"
#include "Source/Storage/Manager/LibraryCopy.h"
#include "Source/Storage/Manager/ResourceManager.h"

namespace Tessik
{

namespace
{

// The name with its extension replaced by ".pdb".
String DebugNameOf(StringPtr name)
{
    return StringFormatter::GetFileName(name, _false, _true) + L".pdb";
}

// The debug file of slot 33: base name and ".pdb" directly in the temporary
// folder, or bare without one.
String DebugFilePathOf(StringPtr name)
{
    String base = StringFormatter::GetFileName(name, _false, _false);
    base.Lowercase();
    const String temp = System::GetTempDir();
    return temp.Length() > 0 ? temp + L"\\" + base + L".pdb" : base + L".pdb";
}

}

Library* ResourceManager::LoadLibrary(const _char* name, _bool allowTempCopy)
{
    const String given(name);
    {
        ScopedLock lock(mLock);
        if (Library* loaded = mLibraries.AddReference(given))
            return loaded;
    }
    // Loading can take long: it runs outside the lock.
    Library* library = new Library();
    LibraryRecord record;
    record.mName = given;
    if (mLibraries.LoadsFromDisk() && library->Load(FileSystem::GetCurrentDir() + L"\\" + given))
        Trace::Print(L"[RM] Load Library From File %s\r\n", (const _char*) given);
    else if (!LoadLibraryFromArchives(*library, record, allowTempCopy))
    {
        delete library;
        LibraryList::DeleteFiles(record);
        return _null;
    }
    record.mLibrary = library;
    record.mCount = 1;
    ScopedLock lock(mLock);
    mLibraries.Append(record);
    return library;
}

_bool ResourceManager::LoadLibraryFromArchives(Library& library, LibraryRecord& record, _bool allowTempCopy)
{
    ByteBuffer bytes;
    if (!LoadResource(record.mName, bytes, 1))
        return _false;
    if (!MatchesManifest(record.mName, bytes))
    {
        Trace::PrintError(L"[RM] Library does not match its manifest entry : %s\r\n", TraceText(record.mName).Get());
        return _false;
    }
    if (allowTempCopy && mLibraries.MakesTempCopies())
        return LoadLibraryFromCopy(library, record, bytes);
    Trace::Print(L"[RM] Load Library From Memory %s\r\n", TraceText(record.mName).Get());
    return library.LoadFromMemory(bytes.GetData(), bytes.GetSize());
}

_bool ResourceManager::LoadLibraryFromCopy(Library& library, LibraryRecord& record, const ByteBuffer& bytes)
{
    ByteBuffer debug;
    const String debugName = DebugNameOf(record.mName);
    if (SearchResource(debugName, _null, _null))
        LoadResource(debugName, debug, 1);
    LibraryCopy copy;
    record.mTempCopy = LibraryCopy::GetPath(record.mName, L".plb");
    if (!copy.WriteAndHold(record.mTempCopy, bytes))
        return _false;
    const String debugPath = LibraryCopy::GetPath(record.mName, L".pdb");
    if (debug.GetSize() > 0 && LibraryCopy::WriteHidden(debugPath, debug))
        record.mDebugFile = debugPath;
    Trace::Print(L"[RM] Load Library From File %s\r\n", (const _char*) record.mTempCopy);
    return library.Load(record.mTempCopy);
}

_bool ResourceManager::MatchesManifest(StringPtr name, const ByteBuffer& bytes)
{
    ScopedLock lock(mLock);
    String key(mPathMaps.Map(name));
    key.Lowercase();
    const ManifestEntry* entry = mManifest.FindByLogicName(key);
    if (entry == _null || entry->mChecksum == MD5Code())
        return _true;
    // The entry lists the size as stored (what a download moves) and the
    // checksum of the unpacked bytes.
    _dword stored = 0;
    if (!SearchResource(name.Text(), &stored, _null))
        return _false;
    MD5Code checksum;
    MD5::ComputeNamed(entry->mRealName, bytes.GetData(), bytes.GetSize(), checksum);
    return entry->mSize == stored && checksum == entry->mChecksum;
}

_dword ResourceManager::GetLibraryReferences(const Library* library)
{
    ScopedLock lock(mLock);
    return mLibraries.GetCount(library);
}

void ResourceManager::FreeLibrary(Library* library)
{
    ScopedLock lock(mLock);
    mLibraries.Release(library);
}

_bool ResourceManager::LoadLibraryDebugFile(const _char* name)
{
    ByteBuffer bytes;
    if (!LoadResource(name, bytes, 1) || bytes.GetSize() == 0)
        return _false;
    LibraryRecord record;
    record.mName = name;
    record.mDebugFile = DebugFilePathOf(name);
    if (!LibraryCopy::WriteHidden(record.mDebugFile, bytes))
        return _false;
    ScopedLock lock(mLock);
    mLibraries.Append(record);
    return _true;
}

// The debug-file walks take no lock: they run from the assertion and crash
// handlers, on any thread.
void ResourceManager::LoadAllLibraryDebugFile()
{
    mLibraries.CopyDebugFiles();
}

void ResourceManager::FreeAllLibraryDebugFile()
{
    mLibraries.DeleteDebugCopies();
}

void ResourceManager::DestroyLibraries()
{
    mLibraries.Clear();
    const String folder = LibraryCopy::GetFolder();
    if (folder.Length() > 0)
        FileSystem::DeleteEmptyDir(folder);
}

}
