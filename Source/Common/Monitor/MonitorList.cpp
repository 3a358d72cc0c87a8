// The rules of a list record: its fields, its sort state and the order of
// its rows.
#include "Source/Common/Monitor/MonitorRecord.h"

namespace Tessik
{

namespace
{

// Three-way order of two 64-bit values: no difference that could overflow.
int Order(long long a, long long b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

int CompareNoCase(const _char* a, const _char* b)
{
    for (;; a++, b++)
    {
        const _char x = StringQuery::ToLower(*a);
        const _char y = StringQuery::ToLower(*b);
        if (x != y || x == 0)
            return Order(x, y);
    }
}

// Decimal digits with an optional sign and, when scale is 1000, three places
// of fraction; what follows the number is ignored. Saturates instead of
// overflowing.
long long ParseNumber(const _char* text, _bool fraction)
{
    const long long limit = 1000000000000000000LL;
    _bool negative = *text == L'-';
    if (*text == L'-' || *text == L'+')
        text++;
    long long value = 0;
    for (; *text >= L'0' && *text <= L'9'; text++)
        if (value < limit)
            value = value * 10 + (*text - L'0');
    if (fraction)
    {
        value *= 1000;
        long long place = 100;
        if (*text == L'.')
            for (text++; *text >= L'0' && *text <= L'9' && place > 0; text++, place /= 10)
                value += (*text - L'0') * place;
    }
    return negative ? -value : value;
}

}

MonitorListRecord::MonitorListRecord(StringPtr title, _char separator)
    : MonitorRecord(title, _TYPE_LIST), mSeparator(separator), mPrimary(-1), mSecondary(-1), mLastRefill(0),
      mRefilled(_false), mColumns(8, 8), mRows(32, 32)
{
}

_bool MonitorListRecord::ApplySort(int column, _dword flags)
{
    if (column < 0 || (_dword) column >= mColumns.Number())
        return _false;
    if ((flags & _SORT_KEEP_PRIMARY) == 0)
        mPrimary = column;
    mSecondary = column;
    const _dword direction = flags & ~(_dword) _SORT_KEEP_PRIMARY;
    Column& target = mColumns[column];
    if (direction == _SORT_ASCENDING)
        target.mDescending = _false;
    else if (direction == _SORT_DESCENDING)
        target.mDescending = _true;
    else
        target.mDescending = !target.mDescending;
    return _true;
}

int MonitorListRecord::CompareRows(_dword a, _dword b) const
{
    const int primary = CompareColumn(a, b, mPrimary);
    return primary != 0 ? primary : CompareColumn(a, b, mSecondary);
}

int MonitorListRecord::CompareColumn(_dword a, _dword b, int column) const
{
    if (column < 0 || (_dword) column >= mColumns.Number() || a >= mRows.Number() || b >= mRows.Number())
        return 0;
    const String x = Field(a, column);
    const String y = Field(b, column);
    const Column& info = mColumns[column];
    int result;
    if (info.mKind == _KIND_INTEGER)
        result = Order(ParseNumber(x, _false), ParseNumber(y, _false));
    else if (info.mKind == _KIND_DECIMAL)
        result = Order(ParseNumber(x, _true), ParseNumber(y, _true));
    else
        result = CompareNoCase(x, y);
    return info.mDescending ? -result : result;
}

String MonitorListRecord::Field(_dword row, _dword column) const
{
    const _char* text = mRows[row].mText;
    for (_dword skipped = 0; skipped < column && *text != 0; text++)
        if (*text == mSeparator)
            skipped++;
    _dword length = 0;
    while (text[length] != 0 && text[length] != mSeparator && length < _FIELD_LIMIT)
        length++;
    return String(text, length);
}

_bool MonitorListRecord::IsRefillDue(_dword now, _bool force) const
{
    return force || !mRefilled || now - mLastRefill >= _REFILL_INTERVAL;
}

}
