// The build command: every file of the folder goes into the pack under the
// package name with its named checksum as the record's checksum, and the
// manifest lists each one with both checksums and its size as stored, which
// is what a download of it moves.
#include "tools/PackTool/PackTool.h"

#include "Common/Array.h"
#include "Source/Common/Files/ByteBuffer.h"
#include "Source/Common/Files/TextReader.h"
#include "Source/Common/Hashing/MD5.h"
#include "Source/Common/System/Singletons.h"
#include "Source/Storage/Faces/IDataArchive.h"
#include "Source/Storage/Manager/ResourceManagerFactory.h"
#include "Source/Storage/Names/ResourceName.h"

namespace PackTool
{

namespace
{

const _char* const _SOURCE = L"source";

_bool CollectName(const _char* name, _dword, void* user1, void*)
{
    static_cast<Tessik::Array<Tessik::String>*>(user1)->Append(Tessik::String(name));
    return _true;
}

// Packs one file; appends its manifest line to lines. 0 when it failed.
_bool PackFile(Tessik::IResourceManager& manager, const BuildOptions& options, Tessik::StringPtr name,
               Tessik::String& lines)
{
    Tessik::String source, target;
    source.Format(L"%s\\%s", _SOURCE, (const _char*) name);
    target.Format(L"%s\\%s", (const _char*) options.mPackage, (const _char*) name);
    Tessik::ByteBuffer raw, stored;
    if (!manager.LoadResource(source, raw, 1))
        return _false;
    Tessik::MD5Code checksum, content;
    Tessik::MD5::ComputeNamed(target, raw.GetData(), raw.GetSize(), checksum);
    int packed = 0;
    if (!manager.CopyResource(source, target, &packed, &checksum) || !manager.LoadResource(target, stored, 0))
        return _false;
    Tessik::MD5::Compute(stored.GetData(), stored.GetSize(), content);
    Tessik::String line;
    line.Format(L"%s|%s|@%s|%u|%s%s\r\n", (const _char*) Tessik::ResourceName::Normalised(name),
                (const _char*) checksum.ToString(), (const _char*) content.ToString(), stored.GetSize(),
                (const _char*) options.mPackage, options.mNeeded ? L"|needed" : L"");
    lines += line;
    Print(L"%s %u -> %u%s\n", (const _char*) target, raw.GetSize(), stored.GetSize(), packed ? L" packed" : L"");
    return _true;
}

// Loads the manifest lines into the manager and saves them.
_bool SaveManifest(Tessik::IResourceManager& manager, const BuildOptions& options, const Tessik::String& lines)
{
    Tessik::String text;
    text.Format(L"\xFEFF%s|$\r\nv%s|#\r\n", (const _char*) options.mName, (const _char*) options.mVersion);
    text += lines;
    Tessik::TextReader reader;
    reader.Refer((const _char*) text, text.Length() * sizeof(_char));
    return manager.LoadTextManifest(reader, 0) && manager.SaveManifest(options.mManifest, options.mBinary);
}

int BuildWith(Tessik::IResourceManager& manager, const BuildOptions& options)
{
    const _bool opened = Tessik::ResourceName::IsSafeComponent(options.mPackage) &&
                         manager.OpenFileArchive(options.mFolder, _SOURCE) &&
                         manager.CreatePackArchive(options.mPack, options.mPackage);
    if (!opened)
    {
        Print(L"cannot open %s or create %s\n", (const _char*) options.mFolder, (const _char*) options.mPack);
        return 1;
    }
    Tessik::Array<Tessik::String> names;
    manager.EnumerateArchive(manager.FindArchive(_SOURCE)->GetArchiveName(), CollectName, &names, nullptr, nullptr);
    Tessik::String lines;
    for (_dword index = 0; index < names.Number(); index++)
    {
        if (!PackFile(manager, options, names[index], lines))
        {
            Print(L"cannot pack %s\n", (const _char*) names[index]);
            return 1;
        }
    }
    // Closing the pack writes its dictionary.
    manager.RemoveAllArchives();
    if (!SaveManifest(manager, options, lines))
    {
        Print(L"cannot write %s\n", (const _char*) options.mManifest);
        return 1;
    }
    Print(L"%u files\n", names.Number());
    return 0;
}

}

int Build(const BuildOptions& options)
{
    const int code = BuildWith(*Tessik::CreateResourceManager(), options);
    Tessik::ReleaseAllSingletons();
    return code;
}

}
