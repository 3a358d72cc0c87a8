/*
 * Builds a text manifest in memory, loads it into the manager and saves it from there in binary
 * form.
 */
#include "tests/Network/BT/Support/ManifestWriter.h"

#include "Source/Common/Files/TextReader.h"
#include "Source/Storage/Faces/IResourceManager.h"

namespace BTTest
{

bool WriteManifest(Tessik::IResourceManager& manager, const std::wstring& path, const char* version,
                   const std::vector<const char*>& packages)
{
    // Version 1.0 and package p give the lines v1.0|# and f_p.dat, with size 4.
    std::string text = std::string("name|$\r\nv") + version + "|#\r\n";
    for (const char* package : packages)
        text += std::string("f_") + package + ".dat|0123456789abcdef0123456789abcdef|4|" + package + "\r\n";
    Tessik::TextReader reader;
    reader.Refer(text.data(), (_dword) text.size());
    const bool written = manager.LoadTextManifest(reader, 0) && manager.SaveManifest(path.c_str(), 1);
    // Runs after a failed load or save too.
    manager.ClearManifest();
    return written;
}

}
