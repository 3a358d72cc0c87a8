// The account-name lists of the account and session services: the requests
// for the names of account ids, and the answers:
// count entries of {uint32 account id, uint32 name value, account name, nick
// name}, each text UTF-16 and NUL-terminated, in a block of known size.
#pragma once

#include "Common/Array.h"
#include "Common/TessikTypes.h"

#include "qlserver/clienthelper/AP/AccountMessages.h"
#include "qlserver/clienthelper/AP/AccountRecords.h"

namespace QLClientHelper1
{

// The size of a request for count ids, and the request (op, header and
// ids) in buffer of at least that size.
_dword IDsRequestSize(_dword count);
void FillIDsRequest(_byte* buffer, _byte op, _dword context, _dword count, const _dword* ids);
// Appends to list the entries of the size bytes at entries, at most count;
// an entry that runs past the block ends the list there.
void ReadAccountNames(const _byte* entries, _dword size, _dword count, Tessik::Array<AccountNameEntry>& list);
// A names answer (account op 15, session op 14): the length it must have
// (its fixed part and the entries' byte length it states), and once that
// length is checked, its header fields and its entries.
_dword NamesAnswerLength(const _byte* data, _dword length);
void ReadNamesAnswer(const _byte* data, _dword length, AccountNamesAnswer& answer,
                     Tessik::Array<AccountNameEntry>& list);

}
