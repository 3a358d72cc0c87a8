/*
 * Copies and moves single resources or whole archives between mounted archives. TransferResource
 * picks a source that holds the resource and a target that accepts writes, then hands both to
 * CopyBetween or MoveBetween; TransferArchive finds its two archives by name and runs the same
 * pair for each resource. CopyBetween changes the stored form to suit the target: unpacked for
 * folders, possibly packed when a loose file enters a pack. The public calls only choose between
 * copy and move.
 */
#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Files/ByteBuffer.h"
#include "Source/Common/Files/Compression.h"
#include "Source/Common/Files/FileSystem.h"
#include "Source/Common/Files/PathValidator.h"
#include "Source/Storage/Archives/FileArchive.h"
#include "Source/Storage/Manager/ResourceManager.h"
#include "Source/Storage/Names/ResourceName.h"

namespace Tessik
{

namespace
{

// Sound files are stored raw: they are compressed already.
_bool IsSoundFile(StringPtr name)
{
    // The extension comes back in lower case, so "A.OGG" matches as well.
    const String extension = ResourceName::LowerExtension(name);
    return extension == L"ogg" || extension == L"wav" || extension == L"mp3";
}

_bool IsRootArchive(IDataArchive* archive)
{
    // An empty logic name marks an archive mounted at the root, which takes paths whole.
    return StringQuery::Length(archive->GetLogicName()) == 0;
}

// The name under archive of path when archive's logic name prefixes it.
const _char* NameUnder(IDataArchive* archive, const _char* path)
{
    const StringPtr logic(archive->GetLogicName());
    if (logic.Length() == 0 || !ResourceName::IsMountPrefix(logic, path))
        return _null;
    // The extra 1 skips the separator: logic name "data" and path "data\a.txt" give 4 + 1 = 5,
    // leaving "a.txt". The result points into path and lives no longer than it.
    return path + logic.Length() + 1;
}

// Collects the names of an archive's resources.
_bool CollectName(const _char* name, _dword, void* user1, void*)
{
    static_cast<Array<String>*>(user1)->Append(String(name));
    return _true;
}

void SetProgress(float* progress, float value)
{
    if (progress != _null)
        *progress = value;
}

}

_dword ResourceManager::FindArchiveIndex(const IDataArchive* archive) const
{
    for (_dword index = 0; index < mArchives.Number(); index++)
        if (mArchives[index] == archive)
            return index;
    return Array<IDataArchive*>::_INDEX_NONE;
}

IDataArchive* ResourceManager::FindWriteTarget(const _char* path, const _char*& name)
{
    // Counting down visits the newest archive first: with three mounted, index runs 2, 1, 0. The
    // test comes before the decrement takes effect in the body, so an empty list never reaches an
    // element.
    for (_dword index = mArchives.Number(); index-- > 0;)
    {
        IDataArchive* archive = mArchives[index];
        const _char* under = NameUnder(archive, path);
        // Archives of type _TYPE_PERES are passed over as write targets in both loops.
        if (archive->GetType() != IDataArchive::_TYPE_PERES && under != _null)
        {
            name = under;
            return archive;
        }
    }
    // Root archives are tried only after every prefix has failed, so an older archive whose logic
    // name fits wins over a newer root archive.
    for (_dword index = mArchives.Number(); index-- > 0;)
    {
        IDataArchive* archive = mArchives[index];
        if (archive->GetType() != IDataArchive::_TYPE_PERES && IsRootArchive(archive))
        {
            name = path;
            return archive;
        }
    }
    return _null;
}

IDataArchive* ResourceManager::FindCopySource(const _char* path, const _char*& name)
{
    for (_dword index = mArchives.Number(); index-- > 0;)
    {
        IDataArchive* archive = mArchives[index];
        const _char* under = NameUnder(archive, path);
        // Unlike the choice of a write target, a fitting prefix is not enough: the archive must
        // hold the resource, or the search goes on to older ones.
        if (under != _null && archive->SearchResource(under, _null, _null))
        {
            name = under;
            return archive;
        }
    }
    for (_dword index = mArchives.Number(); index-- > 0;)
    {
        IDataArchive* archive = mArchives[index];
        if (IsRootArchive(archive) && archive->SearchResource(path, _null, _null))
        {
            name = path;
            return archive;
        }
    }
    return _null;
}

_bool ResourceManager::CopyBetween(IDataArchive* source, const _char* sourceName, IDataArchive* target,
                                   const _char* targetName, const MD5Code* checksum, int* copyState)
{
    const _dword sourceType = source->GetType(), targetType = target->GetType();
    const _bool unpack = targetType == IDataArchive::_TYPE_FILE;
    const _bool pack = sourceType == IDataArchive::_TYPE_FILE && targetType == IDataArchive::_TYPE_PACK;
    MD5Code stored;
    const MD5Code* useChecksum = checksum != _null && *checksum != MD5Code() ? checksum : _null;
    // Pack and memory targets are given a checksum in any case. If the caller has none, the
    // source's stored one is used, and a source that can't supply it ends the copy before a stream
    // is opened.
    if (useChecksum == _null && (targetType == IDataArchive::_TYPE_PACK || targetType == IDataArchive::_TYPE_MEM))
    {
        if (!source->SearchResource(sourceName, _null, &stored))
            return _false;
        useChecksum = &stored;
    }
    IDataStream* stream = source->OpenResource(sourceName);
    if (stream == _null)
        return _false;
    ByteBuffer buffer;
    // When the bytes go over unchanged, the stream's own block is used if it has one, which saves
    // a read. A null here sends the copy through the buffer below.
    const void* data = unpack || pack ? _null : stream->GetBuffer();
    _dword size = stream->GetSize();
    _bool good = _true;
    if (data == _null)
    {
        // Only a folder target asks for unpacked bytes; otherwise they are read as stored.
        // Compression below is tried before copyState is tested, so a null copyState doesn't stop
        // the packing.
        good = stream->ReadAll(buffer, unpack ? 1 : 0);
        if (good && unpack && copyState != _null && stream->IsCompressed())
            *copyState = 1;
        // Packing that does not fit the ratio leaves the bytes raw.
        if (good && pack && !IsSoundFile(sourceName) &&
            !Compression::IsCompressed(buffer.GetData(), buffer.GetSize()) &&
            Compression::Compress(buffer, _PACK_RATIO) && copyState != _null)
            *copyState = 1;
        // Pointer and size are taken after the compression step because it works on the buffer in
        // place. With the 0.8 ratio, 1000 bytes are replaced only by a stream of about 800 or
        // less.
        data = buffer.GetData();
        size = buffer.GetSize();
    }
    good = good && target->WriteResource(targetName, data, size, useChecksum, _null) == 1;
    // The data may still belong to the stream, so it is destroyed only after the write, whether
    // that succeeded or not.
    stream->Destroy(1);
    return good;
}

_bool ResourceManager::MoveLooseFile(IDataArchive* source, const _char* sourceName, IDataArchive* target,
                                     const _char* targetName, int* copyState)
{
    String from, to;
    // The casts hold because MoveBetween comes here only when both archives are of type
    // _TYPE_FILE.
    if (!static_cast<FileArchive*>(source)->GetResourcePath(sourceName, from) ||
        !static_cast<FileArchive*>(target)->GetResourcePath(targetName, to) || !FileSystem::Move(from, to))
        return _false;
    if (!Compression::IsCompressedFile(to))
        return _true;
    // A packed loose file is stored unpacked at its new place.
    if (!Compression::DecompressFile(to))
        return _false;
    if (copyState != _null)
        *copyState = 1;
    return _true;
}

_bool ResourceManager::MoveBetween(IDataArchive* source, const _char* sourceName, IDataArchive* target,
                                   const _char* targetName, const MD5Code* checksum, int* copyState)
{
    if (source->GetType() == IDataArchive::_TYPE_FILE && target->GetType() == IDataArchive::_TYPE_FILE)
        return MoveLooseFile(source, sourceName, target, targetName, copyState);
    // The source is deleted only after a successful copy. If that delete fails, the result is
    // false although the target already has the resource.
    return CopyBetween(source, sourceName, target, targetName, checksum, copyState) &&
           source->DeleteResource(sourceName) == 1;
}

_bool ResourceManager::TransferResource(const _char* source, const _char* destination, int* copyState,
                                        const MD5Code* checksum, _bool move)
{
    // Cleared before any early return, so a failed transfer doesn't leave the caller's old value
    // behind.
    if (copyState != _null)
        *copyState = 0;
    ScopedLock lock(mLock);
    // With nothing mounted, both names are used directly as file paths and the checksum plays no
    // part.
    if (mArchives.Number() == 0)
    {
        // Plain files: the names must stay inside the current folder.
        if (!PathValidator::IsSafeName(source) || !PathValidator::IsSafeName(destination))
            return _false;
        return move ? FileSystem::Move(source, destination) : FileSystem::Copy(source, destination);
    }
    const _char* sourceName = _null;
    const _char* targetName = _null;
    IDataArchive* from = FindCopySource(StringPtr(source), sourceName);
    IDataArchive* to = FindWriteTarget(StringPtr(destination), targetName);
    if (from == _null || to == _null)
        return _false;
    return move ? MoveBetween(from, sourceName, to, targetName, checksum, copyState)
                : CopyBetween(from, sourceName, to, targetName, checksum, copyState);
}

_bool ResourceManager::CopyResource(const _char* source, const _char* destination, int* copyState,
                                    const MD5Code* checksum)
{
    return TransferResource(source, destination, copyState, checksum, _false);
}

_bool ResourceManager::MoveResource(const _char* source, const _char* destination, int* copyState,
                                    const MD5Code* checksum)
{
    return TransferResource(source, destination, copyState, checksum, _true);
}

_dword ResourceManager::EnumerateArchive(const _char* archiveName, EnumerateCallback callback, void* user1,
                                         void* user2, float* progress)
{
    ScopedLock lock(mLock);
    IDataArchive* archive = FindArchiveByName(archiveName, _null);
    // An unknown archive name gives 0, the same as an archive with nothing to enumerate.
    return archive != _null ? archive->EnumerateResource(callback, user1, user2, progress) : 0;
}

_bool ResourceManager::TransferArchive(const _char* sourceName, const _char* destinationName, float* progress,
                                       _bool move)
{
    ScopedLock lock(mLock);
    IDataArchive* from = FindArchiveByName(sourceName, _null);
    IDataArchive* to = FindArchiveByName(destinationName, _null);
    if (from == _null || to == _null)
        return _false;
    if (from == to)
    {
        // Deleting from the destination would delete the only copy.
        Trace::PrintError(L"[RM] Archive copied onto itself refused : %s\r\n", (const _char*) StringPtr(sourceName));
        return _false;
    }
    // The names are taken first: a move deletes from the source it walks.
    Array<String> names;
    from->EnumerateResource(CollectName, &names, _null, _null);
    SetProgress(progress, 0.0f);
    for (_dword index = 0; index < names.Number(); index++)
    {
        if (move)
            MoveBetween(from, names[index], to, names[index], _null, _null);
        else
        {
            // Any resource of the same name is removed from the destination before the copy is
            // written.
            to->DeleteResource(names[index]);
            CopyBetween(from, names[index], to, names[index], _null, _null);
        }
        // Four names report 0, 0.25, 0.5 and 0.75, and the line after the loop sets 1. An empty
        // archive skips the loop, so there is no division by zero.
        SetProgress(progress, (float) index / (float) names.Number());
    }
    SetProgress(progress, 1.0f);
    return _true;
}

_bool ResourceManager::CopyArchive(const _char* sourceName, const _char* destinationName, float* progress)
{
    return TransferArchive(sourceName, destinationName, progress, _false);
}

_bool ResourceManager::MoveArchive(const _char* sourceName, const _char* destinationName, float* progress)
{
    return TransferArchive(sourceName, destinationName, progress, _true);
}

}
