// Tessik::VariableOperationSet: the operations that rebuild a typed-variable
// tree, and their file text.
//
// File text: UTF-16 little-endian behind the byte-order mark, lines ended by
// "\r\n": "USD|%X|%X" and "USDEX|%X|%X" (only when not both 0), then one
// "code|name|value" line per operation ("QUE|name" has no value). Not
// thread-safe; one owner per set.
#pragma once

#include "Common/Array.h"
#include "Common/TessikTypes.h"
#include "Common/Triple.h"
#include "Source/Common/Text/String.h"

namespace Tessik
{

class ByteBuffer;
class Variable;

class VariableOperationSet
{
public:
    enum
    {
        _OPERATION_NONE = 0,
        _OPERATION_RED  = 1,
        _OPERATION_DEF  = 2,
        _OPERATION_APD  = 3,
        _OPERATION_DEL  = 4,
        _OPERATION_UPD  = 5,
        _OPERATION_QUE  = 6,
    };
    enum
    {
        // Most elements that applying a set lets one array hold; an append past
        // it fails the apply.
        _MAX_ELEMENTS = 65536,
    };

    // {operation code, name, value}
    typedef Triple<_dword, String, String> Operation;
    // The fields of an operation by what they hold.
    static _dword CodeOf(const Operation& operation) { return operation.mObject1; }
    static const String& NameOf(const Operation& operation) { return operation.mObject2; }
    static const String& ValueOf(const Operation& operation) { return operation.mObject3; }
    static String& ValueOf(Operation& operation) { return operation.mObject3; }

    // An empty set: all header words 0, no operations.
    VariableOperationSet();

    // Sets the root's name and type (value: the type name); replaces the value of
    // a RED of that name, else adds one at the end of the RED block.
    void AddRED(StringPtr name, _dword type);
    // Defines a member (value: the type name); replaces the value of a DEF of that
    // name, else adds one at the end of the DEF block.
    void AddDEF(StringPtr name, _dword type);
    // Appends count elements to an array; replaces the count of an APD of that
    // name, else adds one at the end of the APD block, or in front of the last
    // APD whose name is a prefix of this one.
    void AddAPD(StringPtr name, _dword count);
    // Stores a typed value text ("LNG:5"): into the last DEF when it has the same
    // name, else as an UPD at the end.
    void AddUpdate(StringPtr name, StringPtr value);
    // AddUpdate with the value written as "CHR:%c", "TNY:%d", "SHT:%d", "LNG:%d",
    // "BYT:%d", "WOD:%d", "DWD:%d", "FLT:%4.2f" and "STR:%s".
    void UpdateCHR(StringPtr name, _char value);
    void UpdateTNY(StringPtr name, signed char value);
    void UpdateSHT(StringPtr name, short value);
    void UpdateLNG(StringPtr name, int value);
    void UpdateBYT(StringPtr name, _byte value);
    void UpdateWOD(StringPtr name, _word value);
    void UpdateDWD(StringPtr name, _dword value);
    void UpdateFLT(StringPtr name, float value);
    void UpdateSTR(StringPtr name, StringPtr value);

    // Adds the operations that rebuild the members of node whose name equals
    // filter (all members for an empty filter), named below prefix. Nested (the
    // elements of an array) adds no DEF and APD lines, only values.
    void AddVariable(StringPtr prefix, StringPtr filter, const Variable& node, _bool nested);

    // The file text into buffer; 0 when there is nothing to write.
    _bool Write(ByteBuffer& buffer) const;
    // Reads a file text (unpacked first when it is a compressed container) and
    // appends its operations; 1 when at least one operation was read.
    _bool Parse(const void* data, _dword size);
    // Applies the operations in order to root; 1 when every one applied. Stops
    // at the first failure (with an error line), keeping what was applied.
    _bool Apply(Variable& root) const;
    // All ten header words 0, no operations.
    void Clear();

    // The operations in the order they apply.
    _dword GetOperationNumber() const { return mOperations.Number(); }
    const Operation& GetOperation(_dword index) const { return mOperations[index]; }
    // Operations of a code (RED ... QUE) counted as they were added or read.
    _dword GetOperationCount(_dword code) const;
    // The header pairs as read; kept and written back, never interpreted.
    void GetUSD(_dword& first, _dword& second) const;
    void GetUSDEX(_dword& first, _dword& second) const;

    // "RED" ... "QUE"; the empty text for other codes.
    static StringPtr GetOperationName(_dword code);
    // The code of an operation name; 0 for other names.
    static _dword ParseOperationName(StringPtr name);

private:
    _dword FindInBlock(StringPtr name, _dword start, _dword number) const;
    void AddToBlock(_dword code, StringPtr name, StringPtr value, _dword blockStart);
    _dword APDInsertionIndex(StringPtr name) const;
    void AddMembers(StringPtr prefix, StringPtr filter, const Variable& structure, _bool nested);
    void AddElementValues(StringPtr prefix, const Variable& array, _bool nested);
    void AddValue(StringPtr name, const Variable& node);
    void AddFormattedUpdate(StringPtr name, const _char* format, ...);
    void CountOperation(_dword code);
    _bool ParseLine(const Array<String>& fields);

    _dword mUSD[2];
    _dword mUSDEX[2];
    _dword mCounts[6];
    Array<Operation> mOperations;
};

}
