// Manifests as the resource manager reads a downloaded one: binary when the
// data starts with the binary form's magic and version, else text.
#include "tests/Fuzz/Engine/ByteWriter.h"

#include "Source/Common/Files/TextReader.h"
#include "Source/Common/System/Singletons.h"
#include "Source/Storage/Faces/IResourceManager.h"
#include "Source/Storage/Manager/ResourceManagerFactory.h"

using namespace Tessik;

namespace
{

const char* const _SUM = "0123456789abcdef0123456789abcdef";

// One manager serves every input: SetUp must create it before the first Run, and each Run must
// leave its manifest empty for the next.
IResourceManager* sResources = _null;

void SetUp()
{
    sResources = CreateResourceManager();
}

std::string Run(const _byte* data, _dword length)
{
    TextReader reader;
    reader.Refer(data, length);
    const _bool read = sResources->LoadTextManifest(reader, _false);
    // Entries are counted whether or not the load succeeded, so a refused input that still left
    // entries gets its own label, "refused, entries". The count has to come before ClearManifest.
    const std::string entries = sResources->EnumerateManifest(_null, _null, _null, _null) > 0 ? ", entries" : "";
    sResources->ClearManifest();
    return (read ? "read" : "refused") + entries;
}

Fuzz::Bytes BinaryManifest()
{
    Fuzz::ByteWriter bytes;
    bytes.Raw("QLMF").Dword(1).Text(L"VKGameMain").Text(L"1.002").Dword(0).Dword(2).Text(L"base").Text(L"art");
    const wchar_t* const names[] = { L"VKGameMain.dll", L"data\\a.dat", L"art\\b.tga" };
    // No record count is written ahead of these records. Each holds a name, the text "base", 32
    // zero bytes, 1234 and (2 << 16) | 1 = 0x20001.
    for (const wchar_t* name : names)
        bytes.Text(name).Text(L"base").Zeros(32).Dword(1234).Dword((2u << 16) | 1u);
    return bytes.Get();
}

void Corpus(std::vector<Fuzz::Bytes>& corpus)
{
    const std::string sum = _SUM;
    const std::string text = "VKGameMain|$\r\nv1.002|#\r\ndata|[]\r\na.dat|" + sum + "|12|base\r\nb.dat|" + sum +
                             "|@" + sum + "|7*|base|needed\r\n*|[]\r\nVKGameMain.dll|" + sum + "|4096#|*\r\n";
    corpus.push_back(text);
    // The same text goes in three times: as single bytes, as UTF-16 behind a byte order mark, and
    // as UTF-16 without one. Widening char by char is exact because the text is pure ASCII.
    corpus.push_back(Fuzz::Bytes("\xFF\xFE", 2) + Fuzz::Utf16(std::wstring(text.begin(), text.end())));
    corpus.push_back(Fuzz::Utf16(std::wstring(text.begin(), text.end())));
    corpus.push_back(BinaryManifest());
}

}

const Fuzz::Target& Fuzz::TheTarget()
{
    static const Target sTarget = { "manifests", SetUp, Corpus, Run, _null };
    return sTarget;
}
