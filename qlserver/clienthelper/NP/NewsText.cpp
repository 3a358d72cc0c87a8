// SplitNewsText: the strings of a news text, taken one by one while
// characters remain.
#include "qlserver/clienthelper/NP/NewsText.h"

#include "qlserver/clienthelper/Service/ServiceWire.h"

namespace QLClientHelper1
{

namespace
{

// Takes the string that starts at at: its NUL is searched among the whole
// characters left; 0 when there is none.
_bool TakeString(const _byte*& at, _dword& bytes, const _char*& part)
{
    const _dword characters = bytes / sizeof(_char);
    for (_dword i = 0; i < characters; i++)
    {
        if (ReadAt<_char>(at, i * sizeof(_char)) != 0)
            continue;
        const _dword taken = (i + 1) * sizeof(_char);
        part = reinterpret_cast<const _char*>(at);
        at += taken;
        bytes -= taken;
        return _true;
    }
    return _false;
}

}

// A text of exactly one character is the second string; a lone byte is no
// text at all.
void SplitNewsText(const void* text, _dword bytes, NewsParts& parts)
{
    parts = NewsParts();
    const _byte* at = static_cast<const _byte*>(text);
    if (bytes < sizeof(_char))
        return;
    if (bytes > sizeof(_char) && !TakeString(at, bytes, parts.m_First))
        return;
    if (bytes >= sizeof(_char) && !TakeString(at, bytes, parts.m_Second))
        return;
    if (bytes >= sizeof(_char) && !TakeString(at, bytes, parts.m_Third))
        return;
    if (bytes == 0)
        return;
    parts.m_Rest = at;
    parts.m_RestBytes = bytes;
}

}
