#include "Source/Common/Files/PathValidator.h"
#include "Common/TraceLine.h"
#include "Source/Common/Text/TraceText.h"

namespace Tessik
{

namespace
{

// The characters of a refused name that its log line shows.
const _dword _PRINTED_CHARACTERS = 256;

// Names that the platform maps to devices in every folder, with or without an
// extension.
const _char* const sDeviceNames[] = {
    L"con", L"prn", L"aux", L"nul", L"conin$", L"conout$", L"clock$",
    L"com1", L"com2", L"com3", L"com4", L"com5", L"com6", L"com7", L"com8", L"com9",
    L"lpt1", L"lpt2", L"lpt3", L"lpt4", L"lpt5", L"lpt6", L"lpt7", L"lpt8", L"lpt9",
};

_bool IsSeparator(_char character)
{
    return character == L'\\' || character == L'/';
}

_bool IsForbiddenCharacter(_char character)
{
    return character < 32 || character == L':' || character == L'*' || character == L'?' || character == L'"' ||
           character == L'<' || character == L'>' || character == L'|';
}

// 1 when the component of length characters at text names a device: its part
// before the first dot, without trailing blanks, is a device name.
_bool IsDeviceName(const _char* text, _dword length)
{
    _dword base = 0;
    while (base < length && text[base] != L'.')
        base++;
    while (base > 0 && text[base - 1] == L' ')
        base--;
    for (const _char* device : sDeviceNames)
    {
        const _dword deviceLength = StringQuery::Length(device);
        _dword index = 0;
        while (index < deviceLength && index < base && StringQuery::ToLower(text[index]) == device[index])
            index++;
        if (index == deviceLength && index == base)
            return _true;
    }
    return _false;
}

// The reason why the component of length characters at text is refused.
const _char* CheckComponent(const _char* text, _dword length)
{
    if (length == 0)
        return L"empty path component";
    if (length > PathValidator::_MAX_COMPONENT_LENGTH)
        return L"path component too long";
    // The platform trims trailing dots and blanks, which turns ". " into ".".
    if (text[length - 1] == L'.' || text[length - 1] == L' ')
        return L"path component ends in a dot or blank";
    if (IsDeviceName(text, length))
        return L"device name";
    return _null;
}

}

const _char* PathValidator::Check(StringPtr name)
{
    const _dword length = name.Length();
    if (length == 0)
        return L"empty name";
    if (length > _MAX_NAME_LENGTH)
        return L"name too long";
    if (IsSeparator(name[0]))
        return L"absolute or UNC name";
    // The resource manager would expand it as an alias.
    if (name[0] == L'$')
        return L"alias name";
    _dword start = 0;
    for (_dword index = 0; index <= length; index++)
    {
        if (index < length && IsForbiddenCharacter(name[index]))
            return L"drive, stream, control or wildcard character";
        if (index < length && !IsSeparator(name[index]))
            continue;
        if (const _char* reason = CheckComponent((const _char*) name + start, index - start))
            return reason;
        start = index + 1;
    }
    return _null;
}

_bool PathValidator::IsSafeName(StringPtr name)
{
    const _char* reason = Check(name);
    if (reason == _null)
        return _true;
    TracePrintError(L"[KL] Refused name from outside (%s) : %s\r\n", reason,
        TraceText(name, _PRINTED_CHARACTERS).Get());
    return _false;
}

}
