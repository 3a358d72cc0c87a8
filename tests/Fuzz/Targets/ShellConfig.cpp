// The player settings file "VKShell\ShellConfig.cfg" as the launcher reads it
// at its start, into a fresh context each time.
#include "tests/Fuzz/Engine/ByteWriter.h"
#include "tests/Fuzz/Settings/ShellFolder.h"

#include "VKShell/Context/VKShellContext.h"

namespace
{

std::string Run(const _byte* data, _dword length)
{
    // The input must be in the file before LoadShellConfig runs, since the context takes no data
    // from here directly.
    Fuzz::ShellFolder::Store(L"VKShell\\ShellConfig.cfg", data, length);
    VKShellContext context;
    context.LoadShellConfig();
    // The label depends only on the user name after the load. The context is new for each input,
    // so a name from an earlier input can't show up here.
    return context.mUserName.Length() > 0 ? "read, with an account" : "read";
}

void Corpus(std::vector<Fuzz::Bytes>& corpus)
{
    corpus.push_back(Fuzz::Utf16(L"localversion|1.002|base|art\r\nlocalversion|1.001|base|\r\nusername|player\r\n"
                                 L"password|secret\r\ntheme|2\r\nlanguage|ENG\r\nwindowpos|10|20\r\n"
                                 L"windowsize|800|600\r\nfirsttimeplay|0\r\ndetail|3\r\nmusicvolume|80\r\n"
                                 L"minimapwidth|200\r\n"));
    // Unlike the first sample, this one has no username line, and it ends with an unknown key
    // followed by five fields.
    corpus.push_back(Fuzz::Utf16(L"publicpc|true\r\ntheme|1\r\nmaxmaized|1\r\nunknown|x|y|z|w|v\r\n"));
}

}

const Fuzz::Target& Fuzz::TheTarget()
{
    static const Target sTarget = { "shell_config", Fuzz::ShellFolder::SetUp, Corpus, Run, _null };
    return sTarget;
}
