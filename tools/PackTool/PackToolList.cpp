// The list command: one line per resource of a pack.
#include "tools/PackTool/PackTool.h"

#include "Source/Common/Hashing/MD5.h"
#include "Source/Common/Text/TraceText.h"
#include "Source/Storage/Faces/IDataArchive.h"
#include "Source/Storage/Faces/IDataStream.h"
#include "Source/Storage/Manager/ResourceManager.h"

namespace PackTool
{

namespace
{

// Called once for each resource, with the archive itself as user1, since name, size and checksum
// come from a search and the packed state from a stream.
_bool PrintResource(const _char* name, _dword, void* user1, void*)
{
    Tessik::IDataArchive* archive = static_cast<Tessik::IDataArchive*>(user1);
    _dword size = 0;
    Tessik::MD5Code checksum;
    archive->SearchResource(name, &size, &checksum);
    // Opened only to ask whether the resource is compressed, and destroyed right after. One that
    // does not open is listed as raw.
    Tessik::IDataStream* stream = archive->OpenResource(name);
    const _bool packed = stream != nullptr && stream->IsCompressed();
    if (stream != nullptr)
        stream->Destroy(1);
    Print(L"%s %u %s %s\n", Tessik::TraceText(name).Get(), size, packed ? L"packed" : L"raw",
          (const _char*) checksum.ToString());
    return _true;
}

int ListWith(Tessik::ResourceManager& manager, Tessik::StringPtr pack)
{
    if (!manager.OpenPackArchiveReadOnly(pack, L"pack"))
    {
        Print(L"cannot open %s\n", (const _char*) pack);
        return 1;
    }
    // The manager is new and has opened just this pack, so the archive is at index 0.
    Tessik::IDataArchive* archive = manager.GetArchive(0);
    // The archive is passed a second time as user1 for PrintResource, and the enumeration's return
    // value is the number printed as the total.
    const _dword number = archive->EnumerateResource(PrintResource, archive, nullptr, nullptr);
    Print(L"%u resources\n", number);
    return 0;
}

}

// Listing only reads: the pack is opened read-only on a manager of its own.
int List(Tessik::StringPtr pack)
{
    Tessik::ResourceManager manager;
    return ListWith(manager, pack);
}

}
