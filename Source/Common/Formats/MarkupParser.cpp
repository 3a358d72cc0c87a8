#include "Source/Common/Formats/MarkupParser.h"

namespace Tessik
{

namespace
{

_bool IsBlankChar(_char character)
{
    return character == L' ' || character == L'\t';
}

// The end of the tag name that starts at name: the first blank or tab after a
// non-blank character, or close when there is none before it.
const _char* EndOfTagName(const _char* name, const _char* close)
{
    _bool seenNonBlank = _false;
    for (const _char* at = name; at < close; at++)
    {
        if (!IsBlankChar(*at))
            seenNonBlank = _true;
        else if (seenNonBlank)
            return at;
    }
    return close;
}

// Appends at most limit characters of [from, to) to text.
void AppendLimited(String& text, const _char* from, const _char* to, _dword limit)
{
    const _dword length = (_dword) (to - from);
    const String part(from, length < limit ? length : limit);
    text += part.Text();
}

}

MarkupParser::MarkupParser(const _char* text)
    : mCursor(text != _null ? text : StringQuery::EmptyText()), mAttributes(20, 10)
{
}

_bool MarkupParser::ParseNext()
{
    mText = L"";
    mTag = L"";
    mAttributes.Clear();
    if (*mCursor == 0)
        return _false;
    const _char* start = mCursor;
    for (const _char* at = start;; at++)
    {
        if (*at == 0 || (*at == L'<' && at != start))
        {
            mText.Copy(start, (_dword) (at - start));
            mCursor = at;
            return _true;
        }
        if (*at == L'<' && ReadElement(at))
            return _true;
    }
}

// Reads the element whose opening tag starts at open; 1 when it is well formed
// and closed, with the piece filled and the cursor behind the end tag.
_bool MarkupParser::ReadElement(const _char* open)
{
    const _dword closeIndex = StringQuery::IndexOfChar(open, L'>');
    if (closeIndex == (_dword) -1 || closeIndex == 1)
        return _false;
    const _char* name = open + 1;
    const _char* close = open + closeIndex;
    const _char* nameEnd = EndOfTagName(name, close);

    String endTag(L"</");
    AppendLimited(endTag, name, nameEnd, _MAX_TAG_NAME);
    endTag += L">";
    const _char* content = close + 1;
    const _dword endIndex = StringQuery::IndexOfTextNoCase(content, endTag.Text());
    if (endIndex == (_dword) -1)
        return _false;

    mText.Copy(content, endIndex);
    mTag.Copy(name, (_dword) (nameEnd - name));
    mTag.TrimLeft(L" \t");
    mTag.TrimRight(L" \t");
    if (nameEnd < close)
        ReadAttributes(nameEnd + 1, close);
    mCursor = content + endIndex + endTag.Length();
    return _true;
}

// Reads the name=value pairs of [from, close); a blank, a tab or close ends a
// pair, and a pair without a name is dropped.
void MarkupParser::ReadAttributes(const _char* from, const _char* close)
{
    const _char* pairStart = from;
    for (const _char* at = from; at <= close; at++)
    {
        if (at < close && !IsBlankChar(*at))
            continue;
        const _char* equals = pairStart;
        while (equals < at && *equals != L'=')
            equals++;
        if (equals > pairStart)
        {
            Attribute attribute;
            AppendLimited(attribute.mObject1, pairStart, equals, _MAX_ATTRIBUTE_TEXT);
            if (equals < at)
                AppendLimited(attribute.mObject2, equals + 1, at, _MAX_ATTRIBUTE_TEXT);
            mAttributes.Append(attribute);
        }
        pairStart = at + 1;
    }
}

}
