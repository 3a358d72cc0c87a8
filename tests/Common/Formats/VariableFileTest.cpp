// Typed-variable operation sets and their files: the lines written for a tree,
// the tree rebuilt from them, and the failures of bad files.
#include "Source/Common/Files/ByteBuffer.h"
#include "Source/Common/Files/Compression.h"
#include "Source/Common/Files/FileSystem.h"
#include "Source/Common/Formats/Variable.h"
#include "Source/Common/Formats/VariableOperationSet.h"

#include "tests/Support/TestProcess.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

using Tessik::ByteBuffer;
using Tessik::Variable;
using Tessik::VariableOperationSet;

namespace
{

// Vectors compare length and content with one ==, which lets the tests check whole files byte for
// byte.
typedef std::vector<unsigned char> Bytes;

// The file bytes of an ASCII text: the byte-order mark, then UTF-16LE.
Bytes Utf16File(const std::string& text)
{
    // Each character becomes its own byte followed by a zero, so "AB" gives FF FE 41 00 42 00.
    Bytes bytes = { 0xFF, 0xFE };
    for (char c : text)
    {
        bytes.push_back((unsigned char) c);
        bytes.push_back(0);
    }
    return bytes;
}

Bytes Contents(const ByteBuffer& buffer)
{
    // The bytes are copied out, so a test can write into the same buffer again afterwards.
    return Bytes(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

Bytes ReadFile(const Tessik::String& name)
{
    ByteBuffer buffer;
    // A failed open is recorded without ending the test; the caller's comparison still runs on
    // whatever the buffer holds.
    EXPECT_TRUE(Tessik::FileSystem::Open(name.Text(), buffer));
    return Contents(buffer);
}

_bool ParseText(VariableOperationSet& set, const std::string& text)
{
    const Bytes bytes = Utf16File(text);
    // Taking the address of the first byte is valid even for an empty text, because the mark is
    // always in front.
    return set.Parse(&bytes[0], (_dword) bytes.size());
}

std::string Narrow(Tessik::StringPtr text)
{
    std::string narrow;
    // Each unit is cut to one char, which is enough for the ASCII names and values used here.
    for (const _char* p = text; *p != 0; p++)
        narrow += (char) *p;
    return narrow;
}

// A readable picture of a tree: name, type, value and children, nested.
std::string Dump(const Variable& node)
{
    // Two trees are compared through their dumps. A string node always shows "=", even when empty,
    // while other nodes show a value only when it is not zero: "Name:STR=" and "Speed:LNG=10240",
    // but a zero LNG is just "name:LNG".
    std::string text = Narrow(node.GetName()) + ":" + Narrow(Variable::GetTypeName(node.GetType()));
    if (node.GetType() == Variable::_TYPE_STR)
        text += "=" + Narrow(node.GetString());
    else if (node.GetValue() != 0)
        text += "=" + std::to_string(node.GetValue());
    // The template is part of the picture, so trees with equal elements but different templates do
    // not compare as equal.
    if (node.GetTemplate() != nullptr)
        text += " template" + Dump(*node.GetTemplate());
    if (node.GetChildNumber() > 0)
    {
        text += "{";
        for (_dword i = 0; i < node.GetChildNumber(); i++)
            text += Dump(node.GetChild(i)) + ";";
        text += "}";
    }
    return text;
}

// The configuration of the examples: Speed 10240, an empty Name and the list
// 1, 0, 2.
void BuildExample(Variable& root)
{
    // The root needs the structure type before members can be created, since Create on an untyped
    // node yields the not-found node. Reset also lets callers pass a root in any state.
    root.Reset(L"Cfg", Variable::_TYPE_STT);
    root.Create(L"Speed", Variable::_TYPE_LNG).SetDword(10240);
    root.Create(L"Name", Variable::_TYPE_STR);
    root.Create(L"List", Variable::_TYPE_ARRAY + Variable::_TYPE_LNG);
    // The elements must exist before the two Find calls below can reach them. List[1] keeps its
    // initial zero, which is the case the saved text has to leave out.
    root.AddElements(3, L"List");
    root.Find(L"List[0]").SetDword(1);
    root.Find(L"List[2]").SetDword(2);
}

// What BuildExample's tree is saved as: Name has no value part because it is empty, the APD line
// carries the element count, and List[1] has no UPD line because it is zero. The order matters for
// loading, as a variable must be defined before it is appended to, and an element appended before
// it is updated.
const char* const _EXAMPLE_TEXT =
    "RED|Cfg|STT\r\n"
    "DEF|Speed|LNG:10240\r\n"
    "DEF|Name|STR\r\n"
    "DEF|List|#LNG\r\n"
    "APD|List|3\r\n"
    "UPD|List[0]|LNG:1\r\n"
    "UPD|List[2]|LNG:2\r\n";

}

TEST(VariableFileTest, StructureSavesAsOperationLines)
{
    TestSupport::ScratchFolder folder;
    const Tessik::String name = folder.Path() + L"\\cfg.txt";
    Variable root(L"Cfg", Variable::_TYPE_STT);
    root.Create(L"Speed", Variable::_TYPE_LNG).SetDword(10240);
    root.Create(L"Name", Variable::_TYPE_STR);

    ASSERT_TRUE(Variable::SaveFile(root, name.Text(), _false));
    // The comparison covers the mark and the line break after the last line as well as the text.
    EXPECT_TRUE(ReadFile(name) == Utf16File("RED|Cfg|STT\r\nDEF|Speed|LNG:10240\r\nDEF|Name|STR\r\n"));
}

TEST(VariableFileTest, ArraySavesCountAndNonZeroElements)
{
    TestSupport::ScratchFolder folder;
    const Tessik::String name = folder.Path() + L"\\cfg.txt";
    Variable root;
    BuildExample(root);

    ASSERT_TRUE(Variable::SaveFile(root, name.Text(), _false));
    EXPECT_TRUE(ReadFile(name) == Utf16File(_EXAMPLE_TEXT));
}

TEST(VariableFileTest, LoadRebuildsTheSavedTree)
{
    // Both file forms must load to the same tree. LoadFile is not told which one it gets, so it
    // has to recognise a packed file by itself.
    for (_bool pack : { _false, _true })
    {
        TestSupport::ScratchFolder folder;
        const Tessik::String name = folder.Path() + L"\\cfg.txt";
        Variable root;
        BuildExample(root);
        ASSERT_TRUE(Variable::SaveFile(root, name.Text(), pack));
        // Checks that the flag really decided the file's form; otherwise both rounds could pass on
        // plain text.
        EXPECT_EQ(pack, Tessik::Compression::IsCompressedFile(name.Text()));

        // Starts untyped and unnamed, so both the type and the name in its dump come from the RED
        // line.
        Variable loaded;
        ASSERT_TRUE(Variable::LoadFile(name.Text(), loaded)) << "pack " << pack;
        EXPECT_EQ(Dump(root), Dump(loaded)) << "pack " << pack;
        // The count node is not among an array's children, so Dump does not list it and it needs
        // its own check.
        EXPECT_EQ(3u, loaded.Find(L"List#").GetDword());
        EXPECT_EQ(Variable::_TYPE_DWD, loaded.Find(L"List#").GetType());
    }
}

TEST(VariableFileTest, EveryValueTypeSurvivesSaveAndLoad)
{
    TestSupport::ScratchFolder folder;
    const Tessik::String name = folder.Path() + L"\\all.txt";
    Variable root(L"All", Variable::_TYPE_STT);
    root.Create(L"c", Variable::_TYPE_CHR).SetValueText(Variable::_TYPE_CHR, L"q");
    // The setters take unsigned values, so negative numbers go in as bits: -5 is stored as 0xFB.
    // The value must be written with its sign and come back as the same bits.
    root.Create(L"t", Variable::_TYPE_TNY).SetByte((_byte) -5);
    root.Create(L"s", Variable::_TYPE_SHT).SetWord((_word) -300);
    root.Create(L"l", Variable::_TYPE_LNG).SetDword((_dword) -70000);
    root.Create(L"b", Variable::_TYPE_BYT).SetByte(200);
    root.Create(L"w", Variable::_TYPE_WOD).SetWord(60000);
    // The largest unsigned value would come back wrong if it were written or read within the
    // signed range.
    root.Create(L"d", Variable::_TYPE_DWD).SetDword(0xFFFFFFFF);
    // Floats are written with two decimals, so the value has to be one that this keeps exactly,
    // such as 0.5.
    root.Create(L"f", Variable::_TYPE_FLT).SetValueText(Variable::_TYPE_FLT, L"0.5");
    root.Create(L"text", Variable::_TYPE_STR).SetString(L"hello world");
    root.Create(L"Items", Variable::_TYPE_ARRAY + Variable::_TYPE_STT);
    // Members are created on the array before it has elements, so they go into the template and
    // AddElements copies them into both elements.
    root.Create(L"Items.n", Variable::_TYPE_WOD);
    root.Create(L"Items.label", Variable::_TYPE_STR);
    root.AddElements(2, L"Items");
    // Each element gets just one of its members set, so the loaded tree must also show the
    // untouched ones at their defaults.
    root.Find(L"Items[1].n").SetWord(7);
    root.Find(L"Items[0].label").SetString(L"zero");

    ASSERT_TRUE(Variable::SaveFile(root, name.Text(), _false));
    Variable loaded;
    ASSERT_TRUE(Variable::LoadFile(name.Text(), loaded));
    EXPECT_EQ(Dump(root), Dump(loaded));
}

TEST(VariableFileTest, AddVariableWithFilterTakesOneMember)
{
    Variable root;
    BuildExample(root);
    VariableOperationSet set;
    // The first name replaces the root's own name Cfg in the paths, and the second picks the
    // member. The result is the single DEF line for Root.Speed, without a RED line for the root.
    set.AddVariable(L"Root", L"Speed", root, _false);
    ASSERT_EQ(1u, set.GetOperationNumber());
    EXPECT_EQ((_dword) VariableOperationSet::_OPERATION_DEF, set.GetOperation(0).mObject1);
    EXPECT_TRUE(set.GetOperation(0).mObject2 == L"Root.Speed");
    EXPECT_TRUE(set.GetOperation(0).mObject3 == L"LNG:10240");
}

TEST(VariableFileTest, OperationsKeepTheirBlocks)
{
    // The calls come in mixed order, yet the set keeps RED, DEF, APD and UPD operations in that
    // order of blocks. Updates go last even though the one for x is made first.
    VariableOperationSet set;
    set.UpdateLNG(L"x", 1);
    set.AddAPD(L"List", 2);
    set.AddDEF(L"a", Variable::_TYPE_LNG);
    set.AddRED(L"Root", Variable::_TYPE_STT);
    set.AddDEF(L"b", Variable::_TYPE_STR);
    // A second RED replaces the first, so the set holds one root operation with the newer type.
    set.AddRED(L"Root", Variable::_TYPE_ARRAY + Variable::_TYPE_LNG);
    // Defining a name again changes its type in place: a becomes WOD and still stands before b.
    set.AddDEF(L"a", Variable::_TYPE_WOD);
    // A repeated append replaces the count and does not add to it, giving 5 and not 7.
    set.AddAPD(L"List", 5);
    // List.Inner is placed in front of List, whereas the unrelated Other goes to the end of the
    // block.
    set.AddAPD(L"List.Inner", 1);
    set.AddAPD(L"Other", 4);
    // As b has a DEF operation, its value is merged there as "STR:text" and no UPD is added. The
    // variables x and f have no DEF, so theirs remain UPD operations.
    set.UpdateSTR(L"b", L"text");
    set.UpdateFLT(L"f", 0.5f);

    struct Expected { _dword code; const _char* name; const _char* value; };
    const Expected expected[] = {
        { VariableOperationSet::_OPERATION_RED, L"Root", L"#LNG" },
        { VariableOperationSet::_OPERATION_DEF, L"a", L"WOD" },
        { VariableOperationSet::_OPERATION_DEF, L"b", L"STR:text" },
        { VariableOperationSet::_OPERATION_APD, L"List.Inner", L"1" },
        { VariableOperationSet::_OPERATION_APD, L"List", L"5" },
        { VariableOperationSet::_OPERATION_APD, L"Other", L"4" },
        { VariableOperationSet::_OPERATION_UPD, L"x", L"LNG:1" },
        { VariableOperationSet::_OPERATION_UPD, L"f", L"FLT:0.50" },
    };
    // An ASSERT, because with a larger number the loop would index past the end of expected.
    ASSERT_EQ(sizeof(expected) / sizeof(expected[0]), set.GetOperationNumber());
    for (_dword i = 0; i < set.GetOperationNumber(); i++)
    {
        const VariableOperationSet::Operation& operation = set.GetOperation(i);
        EXPECT_EQ(expected[i].code, operation.mObject1) << "operation " << i;
        EXPECT_TRUE(operation.mObject2 == expected[i].name) << "operation " << i;
        EXPECT_TRUE(operation.mObject3 == expected[i].value) << "operation " << i;
    }
    EXPECT_EQ(1u, set.GetOperationCount(VariableOperationSet::_OPERATION_RED));
    EXPECT_EQ(2u, set.GetOperationCount(VariableOperationSet::_OPERATION_DEF));
    EXPECT_EQ(3u, set.GetOperationCount(VariableOperationSet::_OPERATION_APD));
    EXPECT_EQ(2u, set.GetOperationCount(VariableOperationSet::_OPERATION_UPD));
}

TEST(VariableFileTest, TypedUpdatesUseTheirFormats)
{
    // Unlike repeated DEF and APD operations, repeated updates of one undefined name do not
    // replace each other: nine calls leave nine operations in call order.
    VariableOperationSet set;
    set.UpdateCHR(L"v", L'x');
    set.UpdateTNY(L"v", -5);
    set.UpdateSHT(L"v", -300);
    set.UpdateLNG(L"v", -70000);
    set.UpdateBYT(L"v", 200);
    set.UpdateWOD(L"v", 60000);
    set.UpdateDWD(L"v", 7);
    // Two decimals are kept with rounding. The float nearest to 12.345 lies slightly above it, so
    // the text is 12.35.
    set.UpdateFLT(L"v", 12.345f);
    set.UpdateSTR(L"v", L"a b");
    const _char* values[] = { L"CHR:x", L"TNY:-5", L"SHT:-300", L"LNG:-70000", L"BYT:200",
                              L"WOD:60000", L"DWD:7", L"FLT:12.35", L"STR:a b" };
    ASSERT_EQ(9u, set.GetOperationNumber());
    for (_dword i = 0; i < 9; i++)
        EXPECT_TRUE(set.GetOperation(i).mObject3 == values[i]) << "update " << i;
}

TEST(VariableFileTest, HeaderPairsAreReadAndWrittenBack)
{
    VariableOperationSet set;
    // The pair is hexadecimal, so 1A is 26. It is kept beside the operations and not as one of
    // them.
    ASSERT_TRUE(ParseText(set, "USD|1A|2B\r\nRED|Cfg|STT\r\n"));
    _dword first, second;
    set.GetUSD(first, second);
    EXPECT_EQ(0x1Au, first);
    EXPECT_EQ(0x2Bu, second);
    // A pair the text does not contain reads as two zeros.
    set.GetUSDEX(first, second);
    EXPECT_EQ(0u, first);
    EXPECT_EQ(0u, second);

    ByteBuffer buffer;
    ASSERT_TRUE(set.Write(buffer));
    // The pair is written first, again in hexadecimal, and the all-zero USDEX pair gets no line.
    EXPECT_TRUE(Contents(buffer) == Utf16File("USD|1A|2B\r\nRED|Cfg|STT\r\n"));

    VariableOperationSet plain;
    plain.AddRED(L"Cfg", Variable::_TYPE_STT);
    // The buffer still holds the previous text, so this also checks that Write replaces the
    // content and does not append.
    ASSERT_TRUE(plain.Write(buffer));
    EXPECT_TRUE(Contents(buffer) == Utf16File("RED|Cfg|STT\r\n"));

    VariableOperationSet empty;
    // A set without operations has nothing to write and reports failure.
    EXPECT_FALSE(empty.Write(buffer));
}

TEST(VariableFileTest, ParseReadsFieldsAndSkipsOtherLines)
{
    VariableOperationSet set;
    // Fields are trimmed of spaces and tabs. The empty line, the line without separators and the
    // DEF line with four fields are dropped, and USDEX fills its pair. That leaves four
    // operations: RED, the two-field QUE and two of unknown code.
    ASSERT_TRUE(ParseText(set, "RED | Cfg |\tSTT\r\n"
                               "\r\n"
                               "just text\r\n"
                               "QUE|Speed\r\n"
                               "QUE|Speed|1\r\n"
                               "XYZ|a|b\r\n"
                               "DEF|a|b|c\r\n"
                               "USDEX|10|20\r\n"));
    ASSERT_EQ(4u, set.GetOperationNumber());
    EXPECT_EQ((_dword) VariableOperationSet::_OPERATION_RED, set.GetOperation(0).mObject1);
    EXPECT_TRUE(set.GetOperation(0).mObject2 == L"Cfg");
    EXPECT_TRUE(set.GetOperation(0).mObject3 == L"STT");
    EXPECT_EQ((_dword) VariableOperationSet::_OPERATION_QUE, set.GetOperation(1).mObject1);
    EXPECT_TRUE(set.GetOperation(1).mObject2 == L"Speed");
    // A two-field line leaves the third part empty.
    EXPECT_TRUE(set.GetOperation(1).mObject3 == L"");
    // Only RED to UPD count as codes of three-field lines.
    EXPECT_EQ((_dword) VariableOperationSet::_OPERATION_NONE, set.GetOperation(2).mObject1);
    EXPECT_EQ((_dword) VariableOperationSet::_OPERATION_NONE, set.GetOperation(3).mObject1);
    EXPECT_EQ(1u, set.GetOperationCount(VariableOperationSet::_OPERATION_QUE));
    _dword first, second;
    set.GetUSDEX(first, second);
    EXPECT_EQ(0x10u, first);
    EXPECT_EQ(0x20u, second);

    VariableOperationSet nothing;
    // A header pair alone is not enough: Parse fails when no operation was read.
    EXPECT_FALSE(ParseText(nothing, "USD|1|2\r\nno operations here\r\n"));
}

TEST(VariableFileTest, ParseUnpacksAContainerFirst)
{
    ByteBuffer buffer;
    const Bytes text = Utf16File(_EXAMPLE_TEXT);
    buffer.Allocate((_dword) text.size());
    memcpy(buffer.GetData(), &text[0], text.size());
    // Compress packs the buffer in place, and the check below makes sure that Parse is not simply
    // given plain text.
    ASSERT_TRUE(Tessik::Compression::Compress(buffer, 1.0f));
    ASSERT_TRUE(Tessik::Compression::IsCompressed(buffer.GetData(), buffer.GetSize()));

    VariableOperationSet set;
    ASSERT_TRUE(set.Parse(buffer.GetData(), buffer.GetSize()));
    // Seven is the number of lines in _EXAMPLE_TEXT, so the whole text was unpacked.
    EXPECT_EQ(7u, set.GetOperationNumber());

    // A broken container reads as nothing.
    Bytes broken(buffer.GetData(), buffer.GetData() + buffer.GetSize() - 4);
    // The cut removes only the last four bytes, so the data still begins like a container but
    // cannot be unpacked. A separate set keeps the seven operations above out of the result.
    VariableOperationSet none;
    EXPECT_FALSE(none.Parse(&broken[0], (_dword) broken.size()));
}

TEST(VariableFileTest, ApplyStopsAtTheFirstFailure)
{
    // appliedPath is set up before the failing line, and missingPath would be created after it.
    struct Case { const char* text; const _char* appliedPath; const _char* missingPath; };
    const Case cases[] = {
        // UPD of a variable that does not exist.
        { "RED|Cfg|STT\r\nDEF|a|LNG\r\nUPD|b|LNG:1\r\nDEF|c|LNG\r\n", L"a", L"c" },
        // DEF of an unknown type creates a typeless node and fails.
        { "RED|Cfg|STT\r\nDEF|a|LNG\r\nDEF|b|XYZ\r\nDEF|c|LNG\r\n", L"a", L"c" },
        // APD of a plain value.
        { "RED|Cfg|STT\r\nDEF|a|LNG\r\nAPD|a|2\r\nDEF|c|LNG\r\n", L"a", L"c" },
        // An append beyond the element limit.
        { "RED|Cfg|STT\r\nDEF|List|#LNG\r\nAPD|List|100000000\r\nDEF|c|LNG\r\n", L"List", L"c" },
        // DEL of an element that does not exist.
        { "RED|Cfg|STT\r\nDEF|List|#LNG\r\nAPD|List|2\r\nDEL|List|2\r\nDEF|c|LNG\r\n", L"List[1]", L"c" },
        // UPD without a typed value.
        { "RED|Cfg|STT\r\nDEF|a|LNG\r\nUPD|a|5\r\nDEF|c|LNG\r\n", L"a", L"c" },
    };
    for (const Case& c : cases)
    {
        VariableOperationSet set;
        ASSERT_TRUE(ParseText(set, c.text));
        Variable root;
        // The texts parse without error, since Parse does not check types, paths or counts; these
        // failures appear only when the operations are applied.
        EXPECT_FALSE(set.Apply(root)) << c.text;
        // Nothing is rolled back: what was applied before the failure stays in the tree, so a
        // caller must not take a failed root as unchanged.
        EXPECT_NE(Variable::_TYPE_NONE, root.Find(c.appliedPath).GetType()) << c.text;
        // The DEF of c is valid by itself, so its absence shows that Apply stopped.
        EXPECT_EQ(Variable::_TYPE_NONE, root.Find(c.missingPath).GetType()) << c.text;
    }
}

TEST(VariableFileTest, AppendsAreCappedPerArray)
{
    VariableOperationSet set;
    // The limit counts the whole array and not a single operation: 65536 elements are accepted at
    // once, then one more is refused.
    ASSERT_TRUE(ParseText(set, "RED|Cfg|STT\r\nDEF|List|#BYT\r\nAPD|List|65536\r\nAPD|List|1\r\n"));
    Variable root;
    EXPECT_FALSE(set.Apply(root));
    // The refused append leaves the existing elements and their count alone.
    EXPECT_EQ(65536u, root.Find(L"List#").GetDword());
}

TEST(VariableFileTest, ApplyHandlesDeletesMismatchesAndUntypedRoots)
{
    VariableOperationSet set;
    // Without a RED line the untyped root becomes a structure with an empty name. The list goes
    // from 5, 6, 0 to 6, 0 when element 0 is deleted. Deleting -1, appending 0, updating Name with
    // a number and the QUE line change nothing, yet none of them counts as a failure.
    ASSERT_TRUE(ParseText(set, "DEF|List|#LNG\r\n"
                               "APD|List|3\r\n"
                               "UPD|List[0]|LNG:5\r\n"
                               "UPD|List[1]|LNG:6\r\n"
                               "DEL|List|0\r\n"
                               "DEL|List|-1\r\n"
                               "APD|List|0\r\n"
                               "DEF|Name|STR:abc\r\n"
                               "UPD|Name|LNG:7\r\n"
                               "QUE|Name\r\n"));
    Variable root;
    ASSERT_TRUE(set.Apply(root));
    EXPECT_EQ(Variable::_TYPE_STT, root.GetType());
    EXPECT_TRUE(root.GetName() == L"");
    EXPECT_EQ(2u, root.Find(L"List#").GetDword());
    // The former List[1] has moved to index 0 and kept its value.
    EXPECT_EQ(6u, root.Find(L"List[0]").GetDword());
    // The LNG update does not fit a STR node, so it is ignored and the text from the DEF line
    // remains.
    EXPECT_TRUE(root.Find(L"Name").GetString() == L"abc");
}

TEST(VariableFileTest, LoadFileFailsOnMissingAndEmptyFiles)
{
    TestSupport::ScratchFolder folder;
    folder.WriteText(L"empty.txt", "");
    Variable root;
    EXPECT_FALSE(Variable::LoadFile((folder.Path() + L"\\missing.txt").Text(), root));
    EXPECT_FALSE(Variable::LoadFile((folder.Path() + L"\\empty.txt").Text(), root));
    // A failed load leaves the root as it was, here without a type.
    EXPECT_EQ(Variable::_TYPE_NONE, root.GetType());
}
