// The cached index-server list "VKShell\NewISList.cfg" as the launcher reads
// it when no index server answers.
#include "tests/Fuzz/Engine/ByteWriter.h"
#include "tests/Fuzz/Settings/ShellFolder.h"

#include "VKShell/Lobby/VKShellISList.h"

namespace
{

// The input goes through the archive, so the loader finds it as a stored resource. Length 0 stores
// nothing, which leaves no list to load.
std::string Run(const _byte* data, _dword length)
{
    Fuzz::ShellFolder::Store(L"VKShell\\NewISList.cfg", data, length);
    Tessik::Array<Tessik::String> addresses;
    if (!VKShellISList::LoadAddresses(addresses))
        return "no file";
    return addresses.Number() > 0 ? "read, with addresses" : "read, no address";
}

void Corpus(std::vector<Fuzz::Bytes>& corpus)
{
    // The lines cover both address schemes and, in the third field, both 1 and 0.
    corpus.push_back(Fuzz::Utf16(L"tcp://127.0.0.1:7788|5|1|9\r\nudp://127.0.0.254:8088|6|1|9\r\n"
                                 L"tcp://127.0.0.2:7789|7|0|9\r\n"));
}

}

const Fuzz::Target& Fuzz::TheTarget()
{
    static const Target sTarget = { "is_list", Fuzz::ShellFolder::SetUp, Corpus, Run, _null };
    return sTarget;
}
