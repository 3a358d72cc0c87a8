#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Files/ByteBuffer.h"
#include "Source/Common/Files/Compression.h"
#include "Source/Common/Files/PathValidator.h"
#include "Source/Common/Memory/Memory.h"
#include "Source/Common/Text/TraceText.h"
#include "Source/Storage/Archives/MemStream.h"
#include "Source/Storage/AsyncIO/AsyncIOManager.h"
#include "Source/Storage/Manager/ResourceManager.h"
#include "Source/Storage/Names/ResourceName.h"
#include "Source/Storage/Pack/PackArchive.h"

namespace Tessik
{

namespace
{

// How a resource's bytes change on their way into another archive.
enum
{
    _MODE_KEEP,
    _MODE_PACK,
    _MODE_UNPACK,
};

_dword SaveMode(IDataStream* stream, IDataArchive* target)
{
    const _dword type = target->GetType();
    if (type == IDataArchive::_TYPE_FILE)
        return _MODE_UNPACK;
    if (stream->GetType() != IDataArchive::_TYPE_FILE)
        return _MODE_KEEP;
    return type == IDataArchive::_TYPE_PACK || type == IDataArchive::_TYPE_HASH ? _MODE_PACK : _MODE_KEEP;
}

// Makes buffer own its bytes when it borrows them from a stream that is about
// to be destroyed.
_bool OwnBytes(ByteBuffer& buffer)
{
    ByteBuffer borrowed;
    borrowed.Refer(buffer.GetData(), buffer.GetSize());
    return buffer.Copy(borrowed);
}

}

IDataStream* ResourceManager::CreateMemoryStream(const _char* name, _dword size, const MD5Code* checksum)
{
    void* block = size > 0 ? Memory::CreateBuffer(size) : _null;
    if (size > 0 && block == _null)
        return _null;
    MemStream* stream = new MemStream(mAsyncIO, checksum, name, block, size, _true);
    // The stream holds its own reference now.
    Memory::ReleaseBuffer(block);
    return stream;
}

IDataStream* ResourceManager::OpenResource(const _char* name)
{
    // A copy: the name may be a resolved name that the next resolution overwrites.
    const String given(name);
    Trace::Print(L"[RM] OpenResource %s\r\n", TraceText(given).Get());
    ScopedLock lock(mLock);
    Operation open(Operation::_OPEN);
    if (Dispatch(open, ResolveName(given)) ||
        (!ResourceName::HasSeparator(given) && DispatchOnSearchPaths(open, given, _null)))
        return open.mStream;
    Trace::PrintError(L"[RM] Open resource failed : %s\r\n", TraceText(given).Get());
    return _null;
}

void ResourceManager::CloseResource(IDataStream*& stream)
{
    if (stream != _null)
        stream->Destroy(1);
    stream = _null;
}

_bool ResourceManager::LoadResource(const _char* name, ByteBuffer& buffer, _bool decompress)
{
    if (StringPtr(name).Length() == 0)
        return _false;
    ScopedLock lock(mLock);
    // A loose file beside the program wins, for names that stay inside its
    // folder.
    if (mLoadFromDisk && PathValidator::Check(name) == _null && buffer.LoadFile(name))
        return _true;
    IDataStream* stream = OpenResource(name);
    if (stream == _null)
        return _false;
    _bool read = stream->ReadAll(buffer, decompress);
    if (read && buffer.GetData() != _null && buffer.GetData() == stream->GetBuffer())
        read = OwnBytes(buffer);
    stream->Destroy(1);
    return read;
}

_bool ResourceManager::SaveResource(const _char* name, const ByteBuffer& buffer)
{
    return SaveResourceData(name, buffer.GetData(), buffer.GetSize(), _null);
}

_bool ResourceManager::SaveResourceData(const _char* name, const void* data, _dword size, const MD5Code* checksum)
{
    ScopedLock lock(mLock);
    Operation write(Operation::_WRITE);
    write.mData = data;
    write.mSize = size;
    write.mChecksum = checksum;
    return Dispatch(write, ResolveName(name));
}

_bool ResourceManager::DeleteResource(const _char* name)
{
    ScopedLock lock(mLock);
    Operation remove(Operation::_DELETE);
    return Dispatch(remove, ResolveName(name));
}

_bool ResourceManager::SearchResource(const _char* name, _dword* size, MD5Code* checksum)
{
    ScopedLock lock(mLock);
    const String given(name);
    Operation search(Operation::_SEARCH);
    search.mSizeOut = size;
    search.mChecksumOut = checksum;
    if (Dispatch(search, ResolveName(given)))
    {
        mFoundName = given;
        return _true;
    }
    String found;
    if (ResourceName::HasSeparator(given) || !DispatchOnSearchPaths(search, given, &found))
        return _false;
    mFoundName = found;
    return _true;
}

_bool ResourceManager::SaveResourceStream(const _char* name, IDataStream* stream, volatile _dword* flag)
{
    if (stream == _null)
        return _false;
    String path;
    const _char* targetName = _null;
    IDataArchive* target = _null;
    {
        ScopedLock lock(mLock);
        path = ResolveName(name);
        target = path.Length() > 0 ? FindWriteTarget(path, targetName) : _null;
    }
    if (target == _null)
        return _false;
    // Reading and packing run outside the lock.
    const _dword mode = SaveMode(stream, target);
    ByteBuffer buffer;
    const void* data = mode == _MODE_KEEP ? stream->GetBuffer() : _null;
    _dword size = stream->GetSize();
    if (data == _null)
    {
        if (!stream->ReadAll(buffer, mode == _MODE_UNPACK ? 1 : 0))
            return _false;
        if (mode == _MODE_PACK)
            Compression::Compress(buffer, _PACK_RATIO);
        data = buffer.GetData();
        size = buffer.GetSize();
    }
    MD5Code checksum;
    stream->GetChecksum(&checksum);
    // A memory stream's block goes to a pack's queue as it is: a downloaded
    // file is not copied to be stored.
    const _bool lent = data != _null && data == SharedBlockOf(*stream) && target->GetType() == IDataArchive::_TYPE_PACK;
    return WriteSavedStream(target, targetName, data, size, checksum, flag, lent);
}

// Memory streams are this manager's own (the only kind of that type).
void* ResourceManager::SharedBlockOf(IDataStream& stream)
{
    return stream.GetType() == IDataArchive::_TYPE_MEM ? static_cast<MemStream&>(stream).GetSharedBlock() : _null;
}

_bool ResourceManager::WriteSavedStream(IDataArchive* target, const _char* name, const void* data, _dword size,
                                        const MD5Code& checksum, volatile _dword* flag, _bool lent)
{
    // A pack queues a flagged write from a shared block of its own (or, lent,
    // from a reference on the caller's block), so a private buffer may be
    // released when this call returns.
    AsyncIOManager::SetFlag(flag, _ASYNC_PENDING);
    ScopedLock lock(mLock);
    // The archive may have been removed while the stream was read.
    if (FindArchiveIndex(target) == Array<IDataArchive*>::_INDEX_NONE)
        return _false;
    return (lent ? static_cast<PackArchive*>(target)->WriteSharedResource(name, data, size, &checksum, flag)
                 : target->WriteResource(name, data, size, &checksum, flag)) == 1;
}

}
