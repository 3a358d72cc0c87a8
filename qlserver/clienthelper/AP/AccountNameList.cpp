/*
 * Builds the requests for the names of account ids and turns the answers into a list of entries,
 * working on raw byte blocks with a running offset. A sender sizes its buffer with IDsRequestSize
 * before FillIDsRequest writes to it. A receiver compares the message with NamesAnswerLength, then
 * calls ReadNamesAnswer, which passes the part behind the fixed fields to ReadAccountNames.
 */
#include "qlserver/clienthelper/AP/AccountNameList.h"

#include "Source/Common/Memory/Memory.h"

#include "qlserver/clienthelper/Service/ServiceWire.h"

namespace QLClientHelper1
{

namespace
{

// The NUL-terminated text at offset into text, and the offset after its
// terminator; 0 when the terminator is not inside the block.
_bool ReadText(const _byte* block, _dword size, _dword& offset, Tessik::String& text)
{
    // A trailing odd byte is not read, and without a terminator offset stays where it was.
    for (_dword end = offset; end + sizeof(_char) <= size; end += sizeof(_char))
    {
        _char unit = 0;
        Tessik::Memory::MemCpy(&unit, block + end, sizeof(unit));
        if (unit != 0)
            continue;
        // With "AB" at offset 8 the terminator is found at 12, so the length is (12 - 8) / 2 = 2
        // units and the next text starts at 14.
        text.Copy(reinterpret_cast<const _char*>(block + offset), (end - offset) / sizeof(_char));
        offset = end + sizeof(_char);
        return _true;
    }
    return _false;
}

_bool ReadEntry(const _byte* block, _dword size, _dword& offset, AccountNameEntry& entry)
{
    // offset does not pass size, so this subtraction cannot wrap.
    if (size - offset < 2 * sizeof(_dword))
        return _false;
    Tessik::Memory::MemCpy(&entry.m_AccountID, block + offset, sizeof(_dword));
    Tessik::Memory::MemCpy(&entry.m_NameValue, block + offset + sizeof(_dword), sizeof(_dword));
    offset += 2 * sizeof(_dword);
    return ReadText(block, size, offset, entry.m_AccountName) && ReadText(block, size, offset, entry.m_NickName);
}

}

_dword IDsRequestSize(_dword count)
{
    // Three ids give 12 + 3 * 4 = 24 bytes.
    return sizeof(AccountIDsRequest) + count * sizeof(_dword);
}

void FillIDsRequest(_byte* buffer, _byte op, _dword context, _dword count, const _dword* ids)
{
    AccountIDsRequest request = AccountIDsRequest();
    request.m_Header.m_Operation = op;
    request.m_Header.m_Version = AP_MESSAGE_VERSION;
    request.m_Header.m_Context = context;
    request.m_Count = count;
    Tessik::Memory::MemCpy(buffer, &request, sizeof(request));
    Tessik::Memory::MemCpy(buffer + sizeof(request), ids, count * sizeof(_dword));
}

void ReadAccountNames(const _byte* entries, _dword size, _dword count, Tessik::Array<AccountNameEntry>& list)
{
    _dword offset = 0;
    for (_dword i = 0; i < count; i++)
    {
        AccountNameEntry entry = AccountNameEntry();
        // Entries already appended stay; the incomplete one is dropped.
        if (!ReadEntry(entries, size, offset, entry))
            return;
        list.Append(entry);
    }
}

_dword NamesAnswerLength(const _byte* data, _dword length)
{
    AccountNamesAnswer answer = AccountNamesAnswer();
    const _bool read = ReadFixedPart(data, length, answer);
    return CountedLength(read, sizeof(answer), answer.m_Bytes, 1);
}

void ReadNamesAnswer(const _byte* data, _dword length, AccountNamesAnswer& answer,
                     Tessik::Array<AccountNameEntry>& list)
{
    // The bytes really left bound the reading, while m_Count only caps the number of entries.
    if (ReadFixedPart(data, length, answer))
        ReadAccountNames(data + sizeof(answer), length - sizeof(answer), answer.m_Count, list);
}

}
