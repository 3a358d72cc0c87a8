#include "Source/Storage/Manifests/ManifestText.h"
#include "Source/Common/Files/TextReader.h"
#include "Source/Storage/Manifests/Manifest.h"
#include "Source/Storage/Manifests/ManifestSink.h"

namespace Tessik
{

namespace
{

enum
{
    _MAX_FIELDS = 6,
};

// The fields of one line, as read.
struct Line
{
    String mFields[_MAX_FIELDS];
    // Fields read; the others are empty.
    _dword mNumber;

    const String& Field(_dword index) const { return mFields[index]; }
};

_bool ReadLine(TextReader& reader, Line& line)
{
    for (_dword index = 0; index < _MAX_FIELDS; index++)
        line.mFields[index] = L"";
    if (!reader.ReadToken(line.mFields[0]))
        return _false;
    line.mNumber = 1;
    while (line.mNumber < _MAX_FIELDS && reader.ReadTokenInLine(line.mFields[line.mNumber]))
        line.mNumber++;
    // Fields past the sixth belong to no column: drop them with their line.
    String extra;
    while (reader.ReadTokenInLine(extra))
        ;
    return _true;
}

// The leading decimal digits of a size field. Sizes are written unsigned;
// older writers printed them signed, so a size of 2 GiB or more may come
// with a minus sign: it reads as the unsigned 32-bit value it stood for.
_dword ParseSize(StringPtr field)
{
    const _char* digit = field;
    const _bool negative = *digit == L'-';
    if (negative)
        digit++;
    _dword size = 0;
    for (; *digit >= L'0' && *digit <= L'9'; digit++)
        size = size * 10 + (_dword) (*digit - L'0');
    return negative ? 0u - size : size;
}

_dword ParseFlagCode(StringPtr field)
{
    const _dword length = field.Length();
    const _char last = length > 0 ? ((const _char*) field)[length - 1] : 0;
    return last == L'*' ? 2 : (last == L'#' ? 1 : 0);
}

void AddEntry(Manifest& manifest, const Line& line, const String& folder, _bool merge)
{
    ManifestEntry entry;
    String file = line.Field(0);
    file.Lowercase();
    entry.mLogicName = file;
    if (folder.Length() > 0)
        entry.mLogicName.Format(L"%s\\%s", (const _char*) folder, (const _char*) file);
    entry.mChecksum = MD5Code::Parse(line.Field(1));
    const _bool hasContent = line.Field(2)[0] == L'@';
    if (hasContent)
        entry.mContentChecksum = MD5Code::Parse((const _char*) line.Field(2) + 1);
    const String& size = line.Field(hasContent ? 3 : 2);
    entry.mSize = ParseSize(size);
    entry.mFlagCode = ParseFlagCode(size);
    String package = line.Field(hasContent ? 4 : 3);
    package.Lowercase();
    entry.mNeeded = line.mNumber > 1 && line.Field(line.mNumber - 1).EqualsNoCase(L"needed") ? 1 : 0;
    if (package == L"*" || package == L"needed")
        package = L"";
    manifest.Add(entry, package, merge);
}

// The folder part of a logic name (before its last "\") and its file part.
void SplitLogicName(const String& logic, String& folder, String& file)
{
    const _dword slash = logic.LastIndexOf(L'\\');
    folder = slash == (_dword) -1 ? String() : String(logic, slash);
    file = slash == (_dword) -1 ? logic : String((const _char*) logic + slash + 1);
}

_bool SaveEntry(const ManifestEntry& entry, String& previousFolder, ManifestSink& sink)
{
    String folder, file, text;
    SplitLogicName(entry.mLogicName, folder, file);
    if (!(folder == previousFolder))
    {
        text.Format(L"%s|[]\r\n", folder.Length() > 0 ? (const _char*) folder : L"*");
        sink.Ansi(text);
        previousFolder = folder;
    }
    const String package = Manifest::PackageOf(entry);
    const _char* flag = entry.mFlagCode == 2 ? L"*" : (entry.mFlagCode == 1 ? L"#" : L"");
    const _char* needed = entry.mNeeded != 0 ? L"|needed" : L"";
    // Sizes are printed unsigned, so that 2 GiB and more read back whole;
    // below that the text is the same as a signed print.
    if (entry.mContentChecksum != MD5Code())
        text.Format(L"%s|%s|@%s|%u%s|%s%s\r\n", (const _char*) file, (const _char*) entry.mChecksum.ToString(),
                    (const _char*) entry.mContentChecksum.ToString(), entry.mSize, flag, (const _char*) package,
                    needed);
    else
        text.Format(L"%s|%s|%u%s|%s%s\r\n", (const _char*) file, (const _char*) entry.mChecksum.ToString(), entry.mSize,
                    flag, (const _char*) package, needed);
    return sink.Ansi(text);
}

}

void ManifestText::Load(Manifest& manifest, TextReader& reader, _bool merge)
{
    if (!merge)
        manifest.Clear();
    reader.SetDelimiters(L"|");
    String folder;
    Line line;
    while (ReadLine(reader, line))
    {
        if (line.mFields[0] == L"*")
            line.mFields[0] = L"";
        const String& kind = line.Field(1);
        if (kind == L"$" || kind == L"#")
        {
            if (!merge && kind == L"$")
                manifest.SetName(line.mFields[0]);
            else if (!merge)
                manifest.SetVersion(line.mFields[0]);
            continue;
        }
        if (kind == L"[]")
        {
            folder = line.mFields[0];
            folder.Lowercase();
            continue;
        }
        AddEntry(manifest, line, folder, merge);
    }
    manifest.FinishLoad(L"txt", merge);
}

_bool ManifestText::Save(const Manifest& manifest, ManifestSink& sink)
{
    String text;
    text.Format(L"%s|$\r\n", (const _char*) manifest.GetName());
    sink.Ansi(text);
    text.Format(L"v%s|#\r\n", (const _char*) manifest.GetVersion());
    sink.Ansi(text);
    String previousFolder;
    for (Manifest::Node* node = manifest.GetHead(); node != _null; node = node->mNext)
        SaveEntry(node->mElement, previousFolder, sink);
    return sink.IsGood();
}

}
