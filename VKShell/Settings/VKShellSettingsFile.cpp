/*
 * Reads and writes the launcher's field files through the resource manager. Load sets the
 * delimiter that ReadFields relies on, and ReadFields is then called once per line until it
 * returns 0. Rewrite does not check its text, so a caller tests each value with IsStorable before
 * joining the fields.
 */
#include "VKShell/Settings/VKShellSettingsFile.h"

#include "Source/Common/System/Singletons.h"
#include "Source/Storage/Faces/IResourceManager.h"

namespace VKShellSettingsFile
{

_bool Load(const _char* name, Tessik::TextReader& reader)
{
    Tessik::IResourceManager* resources = Tessik::GetResourceManagerSingleton();
    if (resources == _null || !resources->LoadResource(name, reader, _true))
        return _false;
    reader.SetDelimiters(L"|");
    return _true;
}

_bool Rewrite(const _char* name, const Tessik::String& text)
{
    Tessik::IResourceManager* resources = Tessik::GetResourceManagerSingleton();
    if (resources == _null)
        return _false;
    // The result is not looked at, so a file that does not exist yet is saved as well.
    resources->DeleteResource(name);
    return resources->SaveResourceData(name, text.Text(), text.Length() * sizeof(_char), _null);
}

_bool ReadFields(Tessik::TextReader& reader, Tessik::String* fields, _dword capacity, _dword& count)
{
    count = 0;
    // The first field is written before capacity is looked at, so capacity must be at least 1.
    if (!reader.ReadToken(fields[0]))
        return _false;
    count = 1;
    Tessik::String rest;
    // Surplus fields are read into rest so that the next call starts on the next line: with
    // capacity 2, "a|b|c" gives "a" and "b", count 2, and "c" is dropped.
    while (reader.ReadTokenInLine(count < capacity ? fields[count] : rest))
        if (count < capacity)
            count++;
    return _true;
}

_bool IsStorable(Tessik::StringPtr value)
{
    // Any of these three characters would split the value into two fields or lines when read back.
    // An empty value passes.
    for (const _char* c = value.Text(); *c != 0; c++)
        if (*c == L'|' || *c == L'\r' || *c == L'\n')
            return _false;
    return _true;
}

}
