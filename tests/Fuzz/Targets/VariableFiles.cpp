// Typed-variable files: the operation lines (plain or in the compressed
// container) parsed and applied to a fresh tree, as a file load does.
#include "tests/Fuzz/Engine/ByteWriter.h"

#include "Source/Common/Files/ByteBuffer.h"
#include "Source/Common/Files/Compression.h"
#include "Source/Common/Formats/Variable.h"
#include "Source/Common/Formats/VariableOperationSet.h"

using namespace Tessik;

namespace
{

// A file that defines a member in an array of plain values: the tree asserts
// that the array has a structure template, then refuses the member.
const wchar_t* const sExpectedAssertions[] = { L"subvariable.mVariableTemplate != _null", _null };

std::string Run(const _byte* data, _dword length)
{
    VariableOperationSet operations;
    if (!operations.Parse(data, length))
        return "refused: no operations";
    Variable root;
    return operations.Apply(root) ? "applied" : "refused: an operation failed";
}

Fuzz::Bytes Written(const Variable& root, _bool pack)
{
    VariableOperationSet operations;
    operations.AddRED(root.GetName(), root.GetType());
    operations.AddVariable(StringPtr(), StringPtr(), root, _false);
    ByteBuffer buffer;
    operations.Write(buffer);
    if (pack)
        Compression::Compress(buffer, 1.0f);
    return Fuzz::Bytes((const char*) buffer.GetData(), buffer.GetSize());
}

void Corpus(std::vector<Fuzz::Bytes>& corpus)
{
    Variable root(L"Cfg", Variable::_TYPE_STT);
    root.Create(L"Speed", Variable::_TYPE_LNG).SetDword(10240);
    root.Create(L"Name", Variable::_TYPE_STR);
    root.Create(L"List", Variable::_TYPE_ARRAY + Variable::_TYPE_LNG);
    root.AddElements(3, L"List");
    root.Find(L"List[0]").SetDword(1);
    root.Find(L"List[2]").SetDword(2);
    Variable& peers = root.Create(L"Peers", Variable::_TYPE_STT);
    peers.Create(L"Host", Variable::_TYPE_STR);
    peers.Create(L"Port", Variable::_TYPE_DWD).SetDword(7788);
    for (_bool pack : { _false, _true })
        corpus.push_back(Written(root, pack));
    corpus.push_back(Fuzz::Bytes("\xFF\xFE", 2) +
                     Fuzz::Utf16(L"RED|Cfg|STT\r\nDEF|Speed|LNG:10240\r\nDEF|Name|STR\r\nDEF|List|#LNG\r\n"
                                 L"APD|List|3\r\nUPD|List[0]|LNG:1\r\nUPD|List[2]|LNG:2\r\n"));
}

}

const Fuzz::Target& Fuzz::TheTarget()
{
    static const Target sTarget = { "variable_files", _null, Corpus, Run, sExpectedAssertions };
    return sTarget;
}
