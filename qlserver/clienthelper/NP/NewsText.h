// The parts of a news text: up to three NUL-terminated UTF-16 strings and the
// bytes behind them. Each part points into the text it was split from.
#pragma once

#include "Common/TessikTypes.h"

namespace QLClientHelper1
{

struct NewsParts
{
    const _char* m_First;
    const _char* m_Second;
    const _char* m_Third;
    const void* m_Rest;
    _dword m_RestBytes;
};

// Splits bytes bytes of text into parts (null and 0 where a part is
// missing). A string without its NUL inside the text ends the split: the
// strings before it stand and no rest is given. Nothing past the text is read.
void SplitNewsText(const void* text, _dword bytes, NewsParts& parts);

}
