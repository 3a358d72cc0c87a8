/*
 * Reads and writes a manifest in its binary form. Load checks the signature, reads the header and
 * then reads entries until the buffer is empty, leaving it to Manifest::Add to accept or skip each
 * one. Save writes the same fields in the same order, so a change to one side needs the matching
 * change in the other and in _ENTRY_TAIL_SIZE.
 */
#include "Source/Storage/Manifests/ManifestBinary.h"
#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Files/ByteBuffer.h"
#include "Source/Common/Memory/Memory.h"
#include "Source/Storage/Manifests/Manifest.h"
#include "Source/Storage/Manifests/ManifestSink.h"

namespace Tessik
{

namespace
{

const _byte _MAGIC[4] = { 'Q', 'L', 'M', 'F' };

_bool ReadChecksum(ByteBuffer& buffer, MD5Code& code)
{
    return buffer.ReadDword(code.mA) && buffer.ReadDword(code.mB) && buffer.ReadDword(code.mC) &&
           buffer.ReadDword(code.mD);
}

_bool ReadHeader(Manifest& manifest, ByteBuffer& buffer, _bool merge)
{
    _dword magic = 0, version = 0, reserved = 0, packages = 0;
    String name, manifestVersion;
    if (!buffer.ReadDword(magic) || !buffer.ReadDword(version) || !buffer.ReadString(name) ||
        !buffer.ReadString(manifestVersion) || !buffer.ReadDword(reserved) || !buffer.ReadDword(packages))
        return _false;
    // A merge keeps the name and version already held, yet still takes in the packages listed
    // below.
    if (!merge)
    {
        manifest.SetName(name);
        manifest.SetVersion(manifestVersion);
    }
    for (_dword index = 0; index < packages; index++)
    {
        String package;
        if (!buffer.ReadString(package))
            return _false;
        package.Lowercase();
        manifest.AddPackage(package);
    }
    return _true;
}

// Reads one entry; 0 when the data ends inside it.
_bool ReadEntry(Manifest& manifest, ByteBuffer& buffer, _bool merge)
{
    ManifestEntry entry;
    String package;
    _dword flags = 0;
    // This check covers the ten dwords that follow (two checksums of 16 bytes, size and flags, 40
    // in all), so their reads need no tests of their own.
    if (!buffer.ReadString(entry.mLogicName) || !buffer.ReadString(package) ||
        buffer.GetRemaining() < ManifestBinary::_ENTRY_TAIL_SIZE)
        return _false;
    ReadChecksum(buffer, entry.mChecksum);
    ReadChecksum(buffer, entry.mContentChecksum);
    buffer.ReadDword(entry.mSize);
    buffer.ReadDword(flags);
    // Flags of 0x00050003 give flag code 5 and needed 3; the other bits are dropped.
    entry.mFlagCode = (flags >> 16) & 0xFF;
    entry.mNeeded = flags & 0xFF;
    entry.mLogicName.Lowercase();
    package.Lowercase();
    // The result is ignored on purpose of the loop: a skipped entry has been read in full, so the
    // next one starts at the right place.
    manifest.Add(entry, package, merge);
    return _true;
}

void WriteChecksum(ManifestSink& sink, const MD5Code& code)
{
    sink.Dword(code.mA);
    sink.Dword(code.mB);
    sink.Dword(code.mC);
    sink.Dword(code.mD);
}

}

_bool ManifestBinary::IsBinary(const void* data, _dword size)
{
    const _byte* bytes = static_cast<const _byte*>(data);
    // The version is put together byte by byte, low byte first, so the test does not depend on the
    // alignment of data.
    return size >= 9 && Memory::MemCmp(bytes, _MAGIC, 4) &&
           (_dword) (bytes[4] | (bytes[5] << 8) | (bytes[6] << 16) | ((_dword) bytes[7] << 24)) == _VERSION;
}

_bool ManifestBinary::Load(Manifest& manifest, ByteBuffer& buffer, _bool merge)
{
    // Loading starts at the buffer's cursor, which is its size less what remains. The check reads
    // through this pointer and leaves the cursor alone, so ReadHeader still meets the signature.
    const _byte* start = buffer.GetData() + (buffer.GetSize() - buffer.GetRemaining());
    if (!IsBinary(start, buffer.GetRemaining()))
    {
        Trace::PrintError(L"[RM] Not a binary manifest\r\n");
        return _false;
    }
    // Clearing waits for the check, so data of another format leaves the held manifest untouched.
    if (!merge)
        manifest.Clear();
    if (!ReadHeader(manifest, buffer, merge))
    {
        Trace::PrintError(L"[RM] Bad binary manifest header\r\n");
        return _false;
    }
    _bool complete = _true;
    while (buffer.GetRemaining() > 0 && complete)
        complete = ReadEntry(manifest, buffer, merge);
    if (!complete)
        Trace::PrintError(L"[RM] Binary manifest cut short after %d entries\r\n", manifest.Number());
    // Runs after a cut as well, so the packages and entries that were kept end up sorted and
    // logged.
    manifest.FinishLoad(L"bin", merge);
    return complete;
}

_bool ManifestBinary::Save(const Manifest& manifest, ManifestSink& sink)
{
    sink.Bytes(_MAGIC, 4);
    sink.Dword(_VERSION);
    sink.Text(manifest.GetName());
    sink.Text(manifest.GetVersion());
    sink.Dword(0);
    sink.Dword(manifest.GetPackageNumber());
    for (_dword index = 0; index < manifest.GetPackageNumber(); index++)
        sink.Text(manifest.GetPackageName(index));
    for (Manifest::Node* node = manifest.GetHead(); node != _null; node = node->mNext)
    {
        const ManifestEntry& entry = node->mElement;
        sink.Text(entry.mLogicName);
        // Only the package is written, since Add rebuilds the real name from it. A merged entry
        // writes an empty package and its full path as the logic name, which loads back to the
        // same real name.
        sink.Text(Manifest::PackageOf(entry));
        WriteChecksum(sink, entry.mChecksum);
        WriteChecksum(sink, entry.mContentChecksum);
        sink.Dword(entry.mSize);
        sink.Dword((entry.mFlagCode << 16) | entry.mNeeded);
    }
    return sink.IsGood();
}

}
