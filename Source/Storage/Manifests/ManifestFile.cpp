#include "Source/Storage/Manifests/ManifestFile.h"
#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Files/File.h"
#include "Source/Common/Files/FileSystem.h"
#include "Source/Storage/Manifests/ManifestBinary.h"
#include "Source/Storage/Manifests/ManifestSink.h"
#include "Source/Storage/Manifests/ManifestText.h"

#include <windows.h>

namespace Tessik
{

namespace
{

_bool WriteWhole(StringPtr name, const ManifestSink& sink)
{
    File file;
    if (!file.Open(name, GENERIC_WRITE, 0, CREATE_ALWAYS))
        return _false;
    return file.Write(sink.GetData(), sink.GetSize());
}

}

_bool ManifestFile::Save(const Manifest& manifest, StringPtr file, _bool binary)
{
    ManifestSink sink;
    if (!(binary ? ManifestBinary::Save(manifest, sink) : ManifestText::Save(manifest, sink)))
        return _false;
    String temporary(file);
    temporary += L".tmp";
    // The move is tried only after the full write succeeded, so a partial file does not get the
    // target's name. Failure of either step falls through to the cleanup.
    if (WriteWhole(temporary, sink) && FileSystem::Move(temporary, file))
        return _true;
    FileSystem::Delete(temporary);
    Trace::PrintError(L"[RM] Save manifest failed : %s\r\n", (const _char*) file);
    return _false;
}

}
