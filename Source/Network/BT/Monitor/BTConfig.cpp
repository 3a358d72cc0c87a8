#include "Source/Network/BT/Monitor/BTConfig.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Files/FileSystem.h"
#include "Source/Common/Formats/Variable.h"

namespace Tessik
{

namespace
{

const _char* const sCandidates[] = { L"QLBTConfig.cfg", L"..\\QLBTConfig.cfg" };
const _char* const _DOWNLOAD_KEY = L"MaxDownloadSpeed";
const _char* const _UPLOAD_KEY = L"MaxUploadSpeed";

// path made absolute against the working directory; as it stands when no
// absolute form can be made of it (a directory too long for one).
String Absolute(StringPtr path)
{
    const String full = FileSystem::GetFullPath(path);
    return full.Length() != 0 ? full : String(path);
}

String FindFile()
{
    for (const _char* candidate : sCandidates)
    {
        _dword size = 0;
        if (FileSystem::GetFileSize(candidate, size) && !FileSystem::IsFolder(candidate))
            return Absolute(candidate);
    }
    return String();
}

// A budget of the tree: the key's value when it is LNG or DWD, else -1.
int ReadBudget(Variable& root, const _char* key, StringPtr path)
{
    const Variable& node = root.Find(key);
    if (node.GetType() == Variable::_TYPE_LNG || node.GetType() == Variable::_TYPE_DWD)
        return (int) node.GetDword();
    Trace::PrintError(L"[BT] %s has no %s, unlimited\r\n", path.Text(), key);
    return -1;
}

}

void BTConfig::Read(String& path, int& maxdownload, int& maxupload)
{
    maxdownload = -1;
    maxupload = -1;
    path = FindFile();
    if (path.Length() == 0)
        return;
    Variable root;
    if (!Variable::LoadFile(path, root))
        return;
    maxdownload = ReadBudget(root, _DOWNLOAD_KEY, path);
    maxupload = ReadBudget(root, _UPLOAD_KEY, path);
}

String BTConfig::NewFilePath()
{
    return Absolute(sCandidates[0]);
}

_bool BTConfig::Write(StringPtr path, int maxdownload, int maxupload)
{
    Variable root(StringPtr(), Variable::_TYPE_STT);
    root.Create(_DOWNLOAD_KEY, Variable::_TYPE_DWD).SetDword((_dword) maxdownload);
    root.Create(_UPLOAD_KEY, Variable::_TYPE_DWD).SetDword((_dword) maxupload);
    return Variable::SaveFile(root, path, _false);
}

}
