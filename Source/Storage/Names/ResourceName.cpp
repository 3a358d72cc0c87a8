/*
 * Brings resource names into one form, so that they can be compared as plain text, and takes them
 * apart. The String versions allocate; the buffer versions check the length before they write and
 * report a misfit through an empty buffer. The prefix test folds case itself, so it also accepts
 * names that were not normalised.
 */
#include "Source/Storage/Names/ResourceName.h"
#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Files/PathValidator.h"
#include "Source/Common/Text/StringFormatter.h"
#include "Source/Common/Text/TraceText.h"

namespace Tessik
{

void ResourceName::Normalise(_char* text)
{
    for (; *text != 0; text++)
        *text = *text == L'/' ? L'\\' : StringQuery::ToLower(*text);
}

String ResourceName::Normalised(StringPtr text)
{
    String copy(text);
    // A string with capacity owns its buffer; the empty text is never written.
    if (copy.Capacity() > 0)
        Normalise(const_cast<_char*>(copy.Text()));
    return copy;
}

String ResourceName::NormalisedFolder(StringPtr path)
{
    String folder = Normalised(path);
    // Trimming "\" alone is enough because Normalised has already turned each "/": "Data/Maps/"
    // becomes "data\maps".
    folder.TrimRight(L'\\');
    return folder;
}

_bool ResourceName::CopyNormalised(StringPtr text, _char* buffer)
{
    // The terminator needs a place too: 1023 characters fit, 1024 do not.
    if (text.Length() >= _MAX_LENGTH)
    {
        buffer[0] = 0;
        return _false;
    }
    StringFormatter::CopyString(text, (_dword) -1, buffer, _MAX_LENGTH);
    Normalise(buffer);
    return _true;
}

_bool ResourceName::JoinNormalised(StringPtr folder, StringPtr name, _char* buffer)
{
    // The 1 stands for the separator: a folder of 1000 characters takes a name of 22 (1023 in
    // all), but not one of 23.
    if (folder.Length() + 1 + name.Length() >= _MAX_LENGTH)
    {
        buffer[0] = 0;
        return _false;
    }
    StringFormatter::FormatBuffer(buffer, _MAX_LENGTH, L"%s\\%s", (const _char*) folder, (const _char*) name);
    Normalise(buffer);
    return _true;
}

_bool ResourceName::IsMountPrefix(StringPtr logic, StringPtr path)
{
    const _dword length = logic.Length();
    const _char* text = path;
    const _char* prefix = logic;
    for (_dword index = 0; index < length; index++)
    {
        // The zero test ends the walk when path is shorter than logic, before anything behind its
        // terminator is read.
        if (text[index] == 0 || StringQuery::ToLower(text[index]) != StringQuery::ToLower(prefix[index]))
            return _false;
    }
    // Requiring the separator keeps "data" from matching "database\a.txt", while "data\a.txt"
    // passes. A path equal to logic has its terminator here and fails.
    if (text[length] != L'\\')
        return _false;
    const _dword fulllength = path.Length();
    TESSIK_ASSERT( fulllength < 1024 );
    return fulllength < _MAX_LENGTH;
}

_bool ResourceName::IsSafeComponent(StringPtr name)
{
    if (!HasSeparator(name))
        return PathValidator::IsSafeName(name);
    Trace::PrintError(L"[RM] Refused name with a folder where one component belongs : %s\r\n",
                      TraceText(name).Get());
    return _false;
}

_bool ResourceName::HasSeparator(StringPtr name)
{
    return name.IndexOf(L'\\') != (_dword) -1 || name.IndexOf(L'/') != (_dword) -1;
}

String ResourceName::FirstComponent(StringPtr path)
{
    const _dword index = path.IndexOf(L'\\');
    return index == (_dword) -1 ? String() : String(path, index);
}

String ResourceName::LowerExtension(StringPtr name)
{
    const _dword dot = name.LastIndexOf(L'.');
    if (dot == (_dword) -1)
        return String();
    String extension((const _char*) name + dot + 1);
    extension.Lowercase();
    return extension;
}

}
