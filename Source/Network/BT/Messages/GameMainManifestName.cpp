/*
 * Tests an archive path by the parts of its name: "x\gamemain_v12.qlmf" passes, while
 * "x\Gamemain_v12.qlmf" fails on its first letter alone, which is compared with case.
 */
#include "Source/Network/BT/Messages/GameMainManifestName.h"

namespace Tessik
{

_bool GameMainManifestName::IsManifestPath(StringPtr path)
{
    const _dword folder = path.IndexOf(L'\\');
    if (folder == (_dword) -1)
        return _false;
    const String name(path.Text() + folder + 1);
    const String prefix(L"gamemain_v");
    const _dword dot = name.LastIndexOf(L'.');
    return name[0] == L'g' && name.SubString(0, prefix.Length()).EqualsNoCase(prefix) && dot != (_dword) -1 &&
           StringPtr(name.Text() + dot + 1) == L"qlmf";
}

}
