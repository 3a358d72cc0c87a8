#include <windows.h>

#include "Source/Common/System/System.h"
#include "Source/Common/System/RegKey.h"
#include "Source/Common/System/Registry.h"
#include "Source/Common/Text/StringFormatter.h"

namespace Tessik
{

namespace
{

const Language sLanguages[System::_LANGUAGE_NUMBER] = {
    { 1, L"en_us" }, { 2, L"en_eu" }, { 3, L"zh_cn" }, { 4, L"zh_tw" },
    { 5, L"de_de" }, { 6, L"fr_fr" }, { 7, L"es_es" }, { 8, L"tr_tr" },
};

// The registry's DirectX version texts, the version number being index + 1.
const _char* const sDirectXVersions[] = {
    L"4.08.01.0881", L"4.09.00.0900", L"4.09.00.0901", L"4.09.00.0902", L"4.09.00.0904",
};

const _dword _DIRECTX_VERSION_BYTES = 2048;

static_assert(sizeof(SystemTime) == sizeof(SYSTEMTIME), "SystemTime has the platform's layout");

// The published system settings object of other modules, if any.
const _dword* PublishedSystemSettings()
{
    static SingletonProxy proxy(L"TessikSystem");
    return static_cast<const _dword*>(proxy.GetPublished());
}

// The folder of length characters in path, without trailing backslashes; ""
// when the platform call that filled it failed or was cut.
String FolderOf(const _char* path, _dword length)
{
    if (length == 0 || length >= System::_PATH_CHARACTERS)
        return String();
    String folder(path, length);
    folder.TrimRight(L'\\');
    return folder;
}

// The path of module (null for the executable), "" when it fails or is cut.
String ModulePath(HMODULE module)
{
    _char path[System::_PATH_CHARACTERS];
    const DWORD length = ::GetModuleFileNameW(module, path, System::_PATH_CHARACTERS);
    if (length == 0 || length >= System::_PATH_CHARACTERS)
        return String();
    return String(path, length);
}

}

const Language* System::FindLanguage(StringPtr code)
{
    for (const Language& language : sLanguages)
        if (code == language.mCode)
            return &language;
    return _null;
}

const Language* System::FindLanguageById(_dword id)
{
    for (const Language& language : sLanguages)
        if (language.mID == id)
            return &language;
    return _null;
}

_dword System::GetLanguageFromLangID(_dword langid)
{
    switch (langid & 0xFF)
    {
    case LANG_CHINESE:
        return (langid & 0xFFFF) == 0x0804 ? 3 : 4;
    case LANG_GERMAN:
        return 5;
    case LANG_SPANISH:
        return 7;
    case LANG_FRENCH:
        return 6;
    case LANG_TURKISH:
        return 8;
    default:
        return 1;
    }
}

_dword System::GetDirectXVersion()
{
    RegKey key;
    String version;
    if (!key.Open(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\DirectX") ||
        !key.ReadString(L"Version", version, _DIRECTX_VERSION_BYTES))
        return 0;
    for (_dword index = 0; index < sizeof(sDirectXVersions) / sizeof(sDirectXVersions[0]); index++)
        if (version.EqualsNoCase(sDirectXVersions[index]))
            return index + 1;
    return 0;
}

StringPtr System::FormatTimeStamp(_char* buffer, _dword size, const SystemTime& time)
{
    return StringFormatter::FormatBuffer(buffer, size, L"%.4d-%.2d-%.2d %.2d-%.2d-%.2d(%.4d)", time.mYear, time.mMonth,
                                         time.mDay, time.mHour, time.mMinute, time.mSecond, time.mMilliseconds);
}

String System::GetTimeStamp(const SystemTime& time)
{
    _char buffer[64];
    return String(FormatTimeStamp(buffer, 64, time));
}

SystemTime System::GetLocalTime()
{
    SYSTEMTIME time;
    ::ZeroMemory(&time, sizeof(time));
    ::GetLocalTime(&time);
    SystemTime result;
    ::CopyMemory(&result, &time, sizeof(result));
    return result;
}

String System::GetProcessFileName()
{
    return ModulePath(_null);
}

String System::GetProcessDir()
{
    return StringFormatter::GetFilePath(GetProcessFileName(), _true);
}

String System::GetModuleFileName(void* module)
{
    return ModulePath(static_cast<HMODULE>(module));
}

String System::GetTempDir()
{
    _char path[_PATH_CHARACTERS];
    return FolderOf(path, ::GetTempPathW(_PATH_CHARACTERS, path));
}

String System::GetSystemDir()
{
    _char path[_PATH_CHARACTERS];
    return FolderOf(path, ::GetSystemDirectoryW(path, _PATH_CHARACTERS));
}

_dword System::GetProcessId()
{
    return ::GetCurrentProcessId();
}

_qword System::GetPerformanceCounter()
{
    LARGE_INTEGER counter;
    ::QueryPerformanceCounter(&counter);
    return (_qword) counter.QuadPart;
}

_qword System::GetPerformanceFrequency()
{
    LARGE_INTEGER frequency;
    ::QueryPerformanceFrequency(&frequency);
    return (_qword) frequency.QuadPart;
}

_dword System::IsMouseButtonSwapped()
{
    const _dword* settings = PublishedSystemSettings();
    return settings != _null ? settings[0] : 0;
}

}
