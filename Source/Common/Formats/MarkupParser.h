// Tessik::MarkupParser: cuts a text with simple markup into pieces, each a
// plain run or one element "<name attributes>content</name>". The element's
// content is taken raw (markup inside it included); its end tag is the first
// "</name>" after the opening tag, letters compared without regard to case,
// so an element never holds another of its own name. An opening tag without
// its end tag, and "<>", are plain text. Attributes are name=value pairs
// separated by blanks or tabs, quotes kept. The parser reads the caller's
// text in place: the text must outlive it. One owner; no lock.
#pragma once

#include "Common/Array.h"
#include "Common/Pair.h"
#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"

namespace Tessik
{

class MarkupParser
{
public:
    typedef Pair<String, String> Attribute;

    enum
    {
        // The longest tag name from which the end tag is built.
        _MAX_TAG_NAME = 1024,
        // The longest attribute name and value kept; the rest is dropped.
        _MAX_ATTRIBUTE_TEXT = 1023,
    };

    // The cursor at the start of text, an empty piece.
    explicit MarkupParser(const _char* text);

    // Reads the next piece: 1 when one was read, 0 at the end of the text.
    _bool ParseNext();

    // The current piece: the plain run or the element's raw content.
    const String& Text() const { return mText; }
    // The element's name, blanks and tabs trimmed; empty for a plain run.
    const String& Tag() const { return mTag; }
    // The element's attributes in the order written; empty for a plain run.
    const Array<Attribute>& Attributes() const { return mAttributes; }

private:
    _bool ReadElement(const _char* open);
    void ReadAttributes(const _char* from, const _char* close);

    const _char* mCursor;
    String mText;
    String mTag;
    Array<Attribute> mAttributes;
};

}
