/*
 * Writes a library's bytes to a hidden file in a folder named after the process, then keeps that
 * file open while it is in use. GetPath builds on GetFolder, and WriteAndHold on WriteHidden and
 * HeldBytesEqual.
 */
#include "Source/Storage/Manager/LibraryCopy.h"
#include "Source/Common/Files/ByteBuffer.h"
#include "Source/Common/Files/FileSystem.h"
#include "Source/Common/Memory/Memory.h"
#include "Source/Common/System/System.h"
#include "Source/Common/Text/StringFormatter.h"

#include <windows.h>

namespace Tessik
{

String LibraryCopy::GetFolder()
{
    const String temp = System::GetTempDir();
    if (temp.Length() == 0)
        return String();
    return StringFormatter::FormatString(L"%s\\QLTEMP%u\\", (const _char*) temp, System::GetProcessId());
}

String LibraryCopy::GetPath(StringPtr name, const _char* extension)
{
    String base = StringFormatter::GetFileName(name, _false, _false);
    base.Lowercase();
    const String folder = GetFolder();
    if (folder.Length() == 0)
        return FileSystem::GetFullPath(base + extension);
    return folder + base + extension;
}

_bool LibraryCopy::WriteHidden(StringPtr path, const ByteBuffer& bytes)
{
    return FileSystem::Save(bytes.GetSize(), bytes.GetData(), path) && FileSystem::SetHidden(path);
}

LibraryCopy::LibraryCopy()
{
}

LibraryCopy::~LibraryCopy()
{
    mHeld.Close();
}

_bool LibraryCopy::WriteAndHold(StringPtr path, const ByteBuffer& bytes)
{
    // Sharing only reads lets others read the file but not write or delete it while mHeld is open.
    // The comparison comes after the opening, so that a change made between writing and holding is
    // noticed. When it fails, mHeld still stays open until the object ends.
    if (!WriteHidden(path, bytes) || !mHeld.Open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING))
        return _false;
    return HeldBytesEqual(bytes);
}

_bool LibraryCopy::HeldBytesEqual(const ByteBuffer& bytes)
{
    _dword size = 0;
    if (!mHeld.GetSize(size) || size != bytes.GetSize())
        return _false;
    ByteBuffer held;
    return held.Allocate(size) && mHeld.Read(held.GetData(), size) &&
           (size == 0 || Memory::MemCmp(held.GetData(), bytes.GetData(), size));
}

}
