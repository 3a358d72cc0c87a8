// The developer options of "DebugConfig.cfg" in the start folder, read into a
// fresh context each time. No network manager runs, so address options are
// parsed by no resolver and stay zero. A developer's file may start the game
// ("fastrun") or a standalone version ("standalone"): inputs that name either
// are passed over, so that no mutated file loads or runs anything.
#include "tests/Fuzz/Engine/ByteWriter.h"
#include "tests/Fuzz/Settings/ShellFolder.h"

#include "VKShell/Context/VKShellContext.h"

#include "Source/Common/Files/FileSystem.h"

#include <ctype.h>

namespace
{

// 1 when the bytes hold word in any letter case, as ANSI or UTF-16 text.
_bool Names(const _byte* data, _dword length, const char* word)
{
    const _dword size = (_dword) strlen(word);
    for (_dword step = 1; step <= 2; step++)
    {
        for (_dword at = 0; at + size * step <= length; at++)
        {
            _dword matched = 0;
            while (matched < size && tolower(data[at + matched * step]) == word[matched])
                matched++;
            if (matched == size)
                return _true;
        }
    }
    return _false;
}

std::string Run(const _byte* data, _dword length)
{
    if (Names(data, length, "fastrun") || Names(data, length, "standalone"))
        return "passed over: starts the game";
    const std::wstring path = Fuzz::ShellFolder::Path() + L"\\DebugConfig.cfg";
    Tessik::FileSystem::Save(length, data, path.c_str());
    VKShellContext context;
    context.mStartFolder = Fuzz::ShellFolder::Path().c_str();
    context.LoadDebugConfig();
    return context.mISAddresses.Number() > 0 ? "read, with index servers" : "read";
}

void Corpus(std::vector<Fuzz::Bytes>& corpus)
{
    corpus.push_back("tracelog true\r\nmultishell true\r\nisaddress tcp://127.0.0.1:7000\r\n"
                     "fsaddress udp://127.0.0.1:7001\r\nlanguage ENG\r\nlanguage KOR\r\nversion v1.002\r\n"
                     "weburl http://127.0.0.1/News/%s.html\r\ndebuglibrary true\r\nnopackage false\r\n");
    corpus.push_back(Fuzz::Bytes("\xFF\xFE", 2) + Fuzz::Utf16(L"keepoldfile true\r\ndsaddress tcp://127.0.0.1:1 x y z w\r\n"));
}

}

const Fuzz::Target& Fuzz::TheTarget()
{
    static const Target sTarget = { "debug_config", Fuzz::ShellFolder::SetUp, Corpus, Run, _null };
    return sTarget;
}
