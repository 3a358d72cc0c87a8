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
#include "Source/Storage/Manifests/ManifestSink.h"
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

// Appends text as UTF-16 without its terminator; 0 when out of memory.
_bool AppendText(Tessik::ManifestSink& manifest, Tessik::StringPtr text)
{
    return manifest.Bytes((const _char*) text, text.Length() * sizeof(_char));
}

// The manifest's text up to its first entry line: byte-order mark, name line
// and version line.
_bool StartManifest(Tessik::ManifestSink& manifest, const BuildOptions& options)
{
    Tessik::String head;
    head.Format(L"\xFEFF%s|$\r\nv%s|#\r\n", (const _char*) options.mName, (const _char*) options.mVersion);
    return AppendText(manifest, head);
}

// Packs one file; appends its line to the manifest's text. 0 when it failed.
_bool PackFile(Tessik::IResourceManager& manager, const BuildOptions& options, Tessik::StringPtr name,
               Tessik::ManifestSink& manifest)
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
    if (!AppendText(manifest, line))
        return _false;
    Print(L"%s %u -> %u%s\n", (const _char*) target, raw.GetSize(), stored.GetSize(), packed ? L" packed" : L"");
    return _true;
}

// Loads the manifest's text into the manager and saves it.
_bool SaveManifest(Tessik::IResourceManager& manager, const BuildOptions& options,
                   const Tessik::ManifestSink& manifest)
{
    Tessik::TextReader reader;
    reader.Refer(manifest.GetData(), manifest.GetSize());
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
    // The text grows by doubling, so that the manifest of tens of thousands
    // of files costs time in proportion to its length.
    Tessik::ManifestSink manifest;
    if (!StartManifest(manifest, options))
    {
        Print(L"out of memory\n");
        return 1;
    }
    for (_dword index = 0; index < names.Number(); index++)
    {
        if (!PackFile(manager, options, names[index], manifest))
        {
            Print(L"cannot pack %s\n", (const _char*) names[index]);
            return 1;
        }
    }
    // Closing the pack writes its dictionary.
    manager.RemoveAllArchives();
    if (!SaveManifest(manager, options, manifest))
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
