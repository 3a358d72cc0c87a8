// The file text of an operation set: writing and reading its lines.
#include "Source/Common/Formats/VariableOperationSet.h"

#include "Source/Common/Files/ByteBuffer.h"
#include "Source/Common/Files/Compression.h"
#include "Source/Common/Files/TextReader.h"
#include "Source/Common/Memory/Memory.h"
#include "Source/Common/Text/StringFormatter.h"

namespace Tessik
{

namespace
{

// Goes out as the first unit of every written text; stored little-endian it gives the bytes FF FE.
const _char _BYTE_ORDER_MARK = 0xFEFF;

// Collects UTF-16 text: without a target it only measures, so that the text is
// measured once and then written into a block of exactly its size.
class TextSink
{
public:
    // A null target selects measuring; otherwise target must have room for everything that will be
    // added, as the adding methods check no bound.
    explicit TextSink(_char* target) : mTarget(target), mLength(0) {}

    void Add(StringPtr text)
    {
        const _dword length = text.Length();
        if (mTarget != _null)
            Memory::MemCpy(mTarget + mLength, (const _char*) text, length * sizeof(_char));
        // Advances in the measuring pass too; this is what makes both passes arrive at the same
        // length.
        mLength += length;
    }

    void AddUnit(_char unit)
    {
        if (mTarget != _null)
            mTarget[mLength] = unit;
        mLength++;
    }

    _dword Length() const { return mLength; }

private:
    _char* mTarget;
    _dword mLength;
};

void AddPairLine(TextSink& sink, const _char* name, const _dword pair[2])
{
    if (pair[0] == 0 && pair[1] == 0)
        return;
    // 64 units are ample: the longest line, "USDEX|FFFFFFFF|FFFFFFFF\r\n", takes 25 units and a
    // terminating NUL.
    _char line[64];
    sink.Add(StringFormatter::FormatBuffer(line, 64, L"%s|%X|%X\r\n", name, pair[0], pair[1]));
}

void AddOperationLine(TextSink& sink, const VariableOperationSet::Operation& operation)
{
    const _dword code = VariableOperationSet::CodeOf(operation);
    sink.Add(VariableOperationSet::GetOperationName(code));
    sink.AddUnit(L'|');
    sink.Add(VariableOperationSet::NameOf(operation).Text());
    // A QUE line must stay at two fields, because ParseLine reads a QUE with three fields as an
    // operation of code 0.
    if (code != VariableOperationSet::_OPERATION_QUE)
    {
        sink.AddUnit(L'|');
        sink.Add(VariableOperationSet::ValueOf(operation).Text());
    }
    sink.Add(L"\r\n");
}

// Write runs this once to measure and once to fill, so whatever belongs in the text has to be
// added here, and the output must depend on the arguments alone.
void AddLines(TextSink& sink, const _dword usd[2], const _dword usdex[2],
              const Array<VariableOperationSet::Operation>& operations)
{
    sink.AddUnit(_BYTE_ORDER_MARK);
    AddPairLine(sink, L"USD", usd);
    AddPairLine(sink, L"USDEX", usdex);
    for (_dword i = 0; i < operations.Number(); i++)
        AddOperationLine(sink, operations[i]);
}

}

_bool VariableOperationSet::Write(ByteBuffer& buffer) const
{
    if (mOperations.Number() == 0 && mUSD[0] == 0 && mUSD[1] == 0 && mUSDEX[0] == 0 && mUSDEX[1] == 0)
        return _false;
    // A set holding just a DEF of "a" as LNG measures 12 units: the byte-order mark and the 11 of
    // "DEF|a|LNG\r\n". The buffer then gets 24 bytes, with no terminating NUL.
    TextSink measure(_null);
    AddLines(measure, mUSD, mUSDEX, mOperations);
    if (!buffer.Allocate(measure.Length() * sizeof(_char)) || buffer.GetData() == _null)
        return _false;
    TextSink writer((_char*) buffer.GetData());
    AddLines(writer, mUSD, mUSDEX, mOperations);
    return _true;
}

_bool VariableOperationSet::Parse(const void* data, _dword size)
{
    TextReader reader;
    reader.Refer(data, size);
    if (!Compression::Decompress(reader))
        return _false;

    // Counts operations only. A text with nothing but header pairs therefore returns 0, although
    // the pairs have been stored. Lines that ParseLine turns down are skipped and do not end the
    // reading.
    _dword read = 0;
    String line;
    Array<String> fields;
    while (reader.ReadLine(line))
    {
        fields.Clear();
        StringFormatter::SplitString(line.Text(), fields, L"|", L" \t");
        if (ParseLine(fields))
            read++;
    }
    return read > 0;
}

// Reads one split line: a header pair, an operation of three fields or a QUE
// of two; 1 when an operation was appended.
_bool VariableOperationSet::ParseLine(const Array<String>& fields)
{
    // Has to come before the general three-field case, which would otherwise append "USD|1|2" as
    // an operation of code 0. When a header occurs again, the later pair replaces the earlier one.
    if (fields.Number() == 3 && (fields[0] == L"USD" || fields[0] == L"USDEX"))
    {
        _dword* pair = fields[0] == L"USD" ? mUSD : mUSDEX;
        pair[0] = StringFormatter::HexStringToDword(fields[1].Text());
        pair[1] = StringFormatter::HexStringToDword(fields[2].Text());
        return _false;
    }
    if (fields.Number() == 3)
    {
        // An unknown name gives code 0, yet the operation is still appended and keeps its place in
        // the order.
        _dword code = ParseOperationName(fields[0].Text());
        if (code == _OPERATION_QUE)
            code = _OPERATION_NONE;
        mOperations.Append(Operation(code, fields[1], fields[2]));
        CountOperation(code);
        return _true;
    }
    if (fields.Number() == 2 && fields[0] == L"QUE")
    {
        mOperations.Append(Operation(_OPERATION_QUE, fields[1], String()));
        CountOperation(_OPERATION_QUE);
        return _true;
    }
    return _false;
}

}
