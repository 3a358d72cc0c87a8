// Typed-variable trees: paths, creation, arrays, values and type names.
#include "Source/Common/Formats/Variable.h"

#include <gtest/gtest.h>

#include <string.h>

using Tessik::Variable;

namespace
{

bool IsNotFound(const Variable& node)
{
    // Failed lookups return a reference to one shared node, so the address is compared; some other
    // untyped node does not count. The type check also catches a shared node that was changed by
    // mistake.
    return &node == &Variable::NotFound() && node.GetType() == Variable::_TYPE_NONE;
}

bool NameIs(const Variable& node, const _char* name)
{
    return node.GetName() == name;
}

}

TEST(VariableTest, ArraysGetCountNodeAndStructureArraysATemplate)
{
    // An array's type is the element type plus _TYPE_ARRAY, so one number carries both.
    Variable numbers(L"List", Variable::_TYPE_ARRAY + Variable::_TYPE_LNG);
    EXPECT_TRUE(numbers.IsArray());
    EXPECT_EQ(nullptr, numbers.GetTemplate());
    // The path "#" leads to the array's count, which exists from the start and is zero while there
    // are no elements.
    EXPECT_EQ(Variable::_TYPE_DWD, numbers.Find(L"#").GetType());
    EXPECT_EQ(0u, numbers.Find(L"#").GetDword());

    Variable records(L"Items", Variable::_TYPE_ARRAY + Variable::_TYPE_STT);
    // Arrays of structures need a template to hold the members that new elements start with.
    // Arrays of plain values need only the element type and have none.
    ASSERT_NE(nullptr, records.GetTemplate());
    EXPECT_EQ(Variable::_TYPE_STT, records.GetTemplate()->GetType());
    EXPECT_TRUE(NameIs(*records.GetTemplate(), L""));

    Variable plain(L"x", Variable::_TYPE_LNG);
    EXPECT_FALSE(plain.IsArray());
    EXPECT_TRUE(IsNotFound(plain.Find(L"#")));
}

TEST(VariableTest, CreateMakesMissingStructuresFirst)
{
    Variable root(L"Cfg", Variable::_TYPE_STT);
    // The missing a and a.b are created as structures on the way, and only the last name gets the
    // requested type.
    Variable& leaf = root.Create(L"a.b.c", Variable::_TYPE_LNG);
    EXPECT_EQ(Variable::_TYPE_LNG, leaf.GetType());
    EXPECT_TRUE(NameIs(leaf, L"c"));
    EXPECT_EQ(Variable::_TYPE_STT, root.Find(L"a").GetType());
    EXPECT_EQ(Variable::_TYPE_STT, root.Find(L"a.b").GetType());
    // Create returns the node in the tree and not a copy, so values can be set through the
    // reference.
    EXPECT_EQ(&leaf, &root.Find(L"a.b.c"));
    // Only a is a direct child of the root; b and c lie below it.
    EXPECT_EQ(1u, root.GetChildNumber());

    Variable untyped;
    EXPECT_TRUE(IsNotFound(untyped.Create(L"a.b.c", Variable::_TYPE_LNG)));
    // An untyped node cannot hold members, and the refused call leaves no partly built path
    // behind.
    EXPECT_EQ(0u, untyped.GetChildNumber());
}

TEST(VariableTest, CreateReturnsAnExistingNodeWhateverItsType)
{
    Variable root(L"Cfg", Variable::_TYPE_STT);
    Variable& first = root.Create(L"Speed", Variable::_TYPE_LNG);
    first.SetDword(7);
    // The requested type is ignored when the name exists. A caller that depends on the type has to
    // check the returned node, because neither its type nor its value is changed.
    Variable& again = root.Create(L"Speed", Variable::_TYPE_STR);
    EXPECT_EQ(&first, &again);
    EXPECT_EQ(Variable::_TYPE_LNG, again.GetType());
    EXPECT_EQ(7u, again.GetDword());
    EXPECT_EQ(1u, root.GetChildNumber());
}

TEST(VariableTest, CreateRefusesBadContainersAndNames)
{
    Variable root(L"Cfg", Variable::_TYPE_STT);
    root.Create(L"Speed", Variable::_TYPE_LNG);
    struct Case { const _char* path; };
    const Case cases[] = {
        { L"" },          // no member name
        { L"a." },        // empty member name
        { L"Speed.x" },   // parent is a plain value
    };
    for (const Case& c : cases)
        EXPECT_TRUE(IsNotFound(root.Create(c.path, Variable::_TYPE_LNG))) << "path " << (const wchar_t*) c.path;
}

TEST(VariableTest, CreateRejectsPathsNestedTooDeeply)
{
    Variable root(L"Cfg", Variable::_TYPE_STT);
    Tessik::String deep(L"a");
    // The path ends up with _MAX_PATH_DEPTH + 11 names, well beyond the limit wherever exactly it
    // is drawn.
    for (int i = 0; i < Variable::_MAX_PATH_DEPTH + 10; i++)
        deep += L".a";
    EXPECT_TRUE(IsNotFound(root.Create(deep.Text(), Variable::_TYPE_LNG)));
    // The path is refused as a whole, so not even its first structure is created.
    EXPECT_EQ(0u, root.GetChildNumber());
}

TEST(VariableTest, FindFollowsMembersElementsAndCounts)
{
    Variable root(L"Cfg", Variable::_TYPE_STT);
    root.Create(L"List", Variable::_TYPE_ARRAY + Variable::_TYPE_STT);
    // A member created through the array's name belongs to the template, which is why x is present
    // in the elements added next.
    root.Create(L"List.x", Variable::_TYPE_LNG);
    root.AddElements(3, L"List");
    root.Find(L"List[2].x").SetDword(42);

    EXPECT_EQ(42u, root.Find(L"List[2].x").GetDword());
    EXPECT_TRUE(NameIs(root.Find(L"List[1]"), L"[1]"));
    EXPECT_EQ(3u, root.Find(L"List#").GetDword());
    // An empty path stands for the node itself.
    EXPECT_EQ(&root, &root.Find(L""));
    // A member name on the array finds the template's member.
    EXPECT_EQ(&root.Find(L"List").GetTemplate()->GetChild(0), &root.Find(L"List.x"));

    // Index 3 is one past the last of three elements. List[0] is a structure and not an array, so
    // it has no count.
    const _char* missing[] = { L"List[3]", L"List[3].x", L"Nothing", L"List[0].y", L"List[0]#" };
    for (const _char* path : missing)
        EXPECT_TRUE(IsNotFound(root.Find(path))) << "path " << (const wchar_t*) path;
}

TEST(VariableTest, MembersAddedToAStructureArrayReachEveryElement)
{
    Variable root(L"Cfg", Variable::_TYPE_STT);
    root.Create(L"Items", Variable::_TYPE_ARRAY + Variable::_TYPE_STT);
    root.Create(L"Items.a", Variable::_TYPE_LNG);
    root.AddElements(2, L"Items");
    // The two existing elements must receive b as well as the template; otherwise elements of one
    // array would differ in their members.
    root.Create(L"Items.b", Variable::_TYPE_STR);
    // The third element is copied from the template, so it has the early member a and the late
    // member b.
    root.AddElements(1, L"Items");

    for (const _char* path : { L"Items[0].b", L"Items[1].b", L"Items[2].b", L"Items[2].a" })
        EXPECT_NE(Variable::_TYPE_NONE, root.Find(path).GetType()) << "path " << (const wchar_t*) path;
    // Exactly a and b: handing on the new member did not add it twice.
    EXPECT_EQ(2u, root.Find(L"Items[0]").GetChildNumber());
}

TEST(VariableTest, AddElementsNamesByPositionAndClonesTheTemplate)
{
    Variable root(L"Cfg", Variable::_TYPE_STT);
    root.Create(L"Items", Variable::_TYPE_ARRAY + Variable::_TYPE_STT);
    root.Create(L"Items.name", Variable::_TYPE_STR);
    // Without an index the path leads to the template, so this sets the text that later elements
    // start with.
    root.Find(L"Items.name").SetString(L"default");

    // Of the elements just added, the last is returned, here [1].
    Variable& last = root.AddElements(2, L"Items");
    EXPECT_TRUE(NameIs(last, L"[1]"));
    EXPECT_EQ(&last, &root.Find(L"Items[1]"));
    EXPECT_TRUE(root.Find(L"Items[0].name").GetString() == L"default");
    // The elements are copies, so changing one must not change the template's default.
    root.Find(L"Items[0].name").SetString(L"changed");
    EXPECT_TRUE(root.Find(L"Items.name").GetString() == L"default");

    root.Create(L"Numbers", Variable::_TYPE_ARRAY + Variable::_TYPE_WOD);
    Variable& number = root.AddElements(1, L"Numbers");
    // Without a template, the element type comes from the array's own type.
    EXPECT_EQ(Variable::_TYPE_WOD, number.GetType());
    EXPECT_TRUE(NameIs(number, L"[0]"));
}

TEST(VariableTest, AddElementsRefusesZeroMinusOneAndNonArrays)
{
    Variable root(L"Cfg", Variable::_TYPE_STT);
    root.Create(L"List", Variable::_TYPE_ARRAY + Variable::_TYPE_LNG);
    root.Create(L"Speed", Variable::_TYPE_LNG);
    EXPECT_TRUE(IsNotFound(root.AddElements(0, L"List")));
    // As an unsigned number -1 is 0xFFFFFFFF; it is refused and not taken as a huge count.
    EXPECT_TRUE(IsNotFound(root.AddElements((_dword) -1, L"List")));
    EXPECT_TRUE(IsNotFound(root.AddElements(2, L"Speed")));
    EXPECT_TRUE(IsNotFound(root.AddElements(2, L"Missing")));
    // None of the refused calls changed the count.
    EXPECT_EQ(0u, root.Find(L"List#").GetDword());
}

TEST(VariableTest, RemoveElementRenamesTheRestAndCounts)
{
    Variable root(L"Cfg", Variable::_TYPE_STT);
    root.Create(L"List", Variable::_TYPE_ARRAY + Variable::_TYPE_LNG);
    root.AddElements(3, L"List");
    root.Find(L"List[0]").SetDword(10);
    root.Find(L"List[1]").SetDword(11);
    root.Find(L"List[2]").SetDword(12);

    // Removing the first of 10, 11, 12 leaves 11, 12. The later elements must be renamed, so that
    // [0] and [1] match their new positions and [2] is gone.
    EXPECT_TRUE(root.RemoveElement(0, L"List"));
    EXPECT_EQ(2u, root.Find(L"List#").GetDword());
    EXPECT_TRUE(NameIs(root.Find(L"List[0]"), L"[0]"));
    EXPECT_TRUE(NameIs(root.Find(L"List[1]"), L"[1]"));
    EXPECT_EQ(11u, root.Find(L"List[0]").GetDword());
    EXPECT_EQ(12u, root.Find(L"List[1]").GetDword());
    EXPECT_TRUE(IsNotFound(root.Find(L"List[2]")));

    // With two elements left, index 2 equals the count and is out of range. Failed calls leave the
    // count alone.
    EXPECT_FALSE(root.RemoveElement(2, L"List"));
    EXPECT_FALSE(root.RemoveElement(0, L"Missing"));
    EXPECT_EQ(2u, root.Find(L"List#").GetDword());
}

TEST(VariableTest, ValuesAreKeptOnlyByNodesOfMatchingTypes)
{
    // The three columns hold the value after SetDword, SetWord and SetByte, called in this order
    // on the same node. A setter that does not match the type's width is ignored, so a SHT node
    // goes 0, 0xBEEF, 0xBEEF. FLT and STR nodes accept none of the three.
    struct Case { _dword type; _dword afterDword, afterWord, afterByte; };
    const Case cases[] = {
        { Variable::_TYPE_LNG, 0x12345678, 0x12345678, 0x12345678 },
        { Variable::_TYPE_DWD, 0x12345678, 0x12345678, 0x12345678 },
        { Variable::_TYPE_SHT, 0, 0xBEEF, 0xBEEF },
        { Variable::_TYPE_WOD, 0, 0xBEEF, 0xBEEF },
        { Variable::_TYPE_TNY, 0, 0, 0x7F },
        { Variable::_TYPE_BYT, 0, 0, 0x7F },
        { Variable::_TYPE_FLT, 0, 0, 0 },
        { Variable::_TYPE_STR, 0, 0, 0 },
    };
    for (const Case& c : cases)
    {
        Variable node(L"v", c.type);
        node.SetDword(0x12345678);
        EXPECT_EQ(c.afterDword, node.GetValue()) << "type " << c.type;
        // For SHT as well, the value is kept as the plain 16 bits, without extending the sign into
        // the upper half.
        node.SetWord(0xBEEF);
        EXPECT_EQ(c.afterWord, node.GetValue()) << "type " << c.type;
        node.SetByte(0x7F);
        EXPECT_EQ(c.afterByte, node.GetValue()) << "type " << c.type;
    }

    Variable text(L"t", Variable::_TYPE_STR);
    // A string node that was never set reads as empty, just like one set to "" later.
    EXPECT_TRUE(text.GetString() == L"");
    text.SetString(L"abc");
    EXPECT_TRUE(text.GetString() == L"abc");
    text.SetString(L"");
    EXPECT_TRUE(text.GetString() == L"");
    Variable number(L"n", Variable::_TYPE_LNG);
    // A number ignores SetString, and its GetString gives an empty text, not its digits.
    number.SetString(L"abc");
    EXPECT_TRUE(number.GetString() == L"");
}

TEST(VariableTest, ValueTextsGoOnlyIntoMatchingNodes)
{
    // The value type must have the node's width, but signed and unsigned may be mixed: TNY with
    // BYT, SHT with WOD, LNG with DWD. Numbers are cut to that width, so -5 becomes 0xFB and -300
    // becomes 0xFED4. CHR takes the first character of the text. A refused text leaves the value
    // at 0.
    struct Case { _dword nodeType; _dword valueType; const _char* text; _bool stored; _dword bits; };
    const Case cases[] = {
        { Variable::_TYPE_CHR, Variable::_TYPE_CHR, L"xyz", 1, L'x' },
        { Variable::_TYPE_TNY, Variable::_TYPE_TNY, L"-5", 1, 0xFB },
        { Variable::_TYPE_BYT, Variable::_TYPE_TNY, L"200", 1, 200 },
        { Variable::_TYPE_SHT, Variable::_TYPE_WOD, L"-300", 1, 0xFED4 },
        { Variable::_TYPE_DWD, Variable::_TYPE_LNG, L"-1", 1, 0xFFFFFFFF },
        { Variable::_TYPE_LNG, Variable::_TYPE_DWD, L"10240", 1, 10240 },
        { Variable::_TYPE_LNG, Variable::_TYPE_SHT, L"5", 0, 0 },
        { Variable::_TYPE_CHR, Variable::_TYPE_STR, L"x", 0, 0 },
        { Variable::_TYPE_FLT, Variable::_TYPE_LNG, L"5", 0, 0 },
        { Variable::_TYPE_STT, Variable::_TYPE_LNG, L"5", 0, 0 },
    };
    for (const Case& c : cases)
    {
        Variable node(L"v", c.nodeType);
        EXPECT_EQ(c.stored, node.SetValueText(c.valueType, c.text)) << "node " << c.nodeType << " value " << c.valueType;
        EXPECT_EQ(c.bits, node.GetValue()) << "node " << c.nodeType << " value " << c.valueType;
    }

    Variable real(L"f", Variable::_TYPE_FLT);
    EXPECT_TRUE(real.SetValueText(Variable::_TYPE_FLT, L"0.50"));
    // GetValue returns a float's raw bits, so they are copied into a float and not converted as a
    // number. 0.5 has an exact binary form, which allows the plain comparison.
    float value;
    const _dword bits = real.GetValue();
    memcpy(&value, &bits, sizeof(value));
    EXPECT_EQ(0.5f, value);
}

TEST(VariableTest, TypeNamesRoundTrip)
{
    const _char* names[] = { L"CHR", L"TNY", L"SHT", L"LNG", L"BYT", L"WOD", L"DWD", L"FLT", L"STR", L"STT" };
    // Types 1 to 10 follow the order of names, hence type - 1 as the index. Adding 256 gives the
    // array type, whose name has "#" in front: LNG is 4 and #LNG is 260.
    for (_dword type = 1; type <= 10; type++)
    {
        EXPECT_TRUE(Variable::GetTypeName(type) == names[type - 1]);
        EXPECT_EQ(type, Variable::ParseTypeName(names[type - 1]));
        Tessik::String arrayName(L"#");
        arrayName += names[type - 1];
        EXPECT_TRUE(Variable::GetTypeName(type + 256) == arrayName.Text());
        EXPECT_EQ(type + 256, Variable::ParseTypeName(arrayName.Text()));
    }
    // These lie just outside both ranges: 256 is an array without an element type, and 267 is 256
    // + 11.
    for (_dword type : { 0u, 11u, 256u, 267u, 0xFFFFFFFFu })
        EXPECT_TRUE(Variable::GetTypeName(type) == L"") << "type " << type;
    // Names must match exactly, including case and without trailing spaces. 0 means that no type
    // was recognised.
    for (const _char* name : { L"", L"lng", L"#", L"XYZ", L"LNG " })
        EXPECT_EQ(0u, Variable::ParseTypeName(name)) << "name " << (const wchar_t*) name;
}

TEST(VariableTest, CloneIsADeepCopy)
{
    Variable root(L"Cfg", Variable::_TYPE_STT);
    root.Create(L"Name", Variable::_TYPE_STR).SetString(L"first");
    root.Create(L"Items", Variable::_TYPE_ARRAY + Variable::_TYPE_STT);
    root.Create(L"Items.v", Variable::_TYPE_LNG);
    root.AddElements(2, L"Items");
    root.Find(L"Items[1].v").SetDword(9);

    // The clone is a separate tree owned by the caller, which is why the test deletes it at the
    // end.
    Variable* copy = root.Clone();
    EXPECT_TRUE(copy->GetName() == L"Cfg");
    EXPECT_TRUE(copy->Find(L"Name").GetString() == L"first");
    EXPECT_EQ(9u, copy->Find(L"Items[1].v").GetDword());
    EXPECT_EQ(2u, copy->Find(L"Items#").GetDword());

    // All changes are made to the original after cloning. If a value, an element or the template
    // were shared, one of the checks on the copy would show it.
    root.Find(L"Name").SetString(L"second");
    root.Find(L"Items[1].v").SetDword(1);
    // This adds w to the original's template and to its existing elements; the copy's elements
    // must stay without it.
    root.Create(L"Items.w", Variable::_TYPE_LNG);
    EXPECT_TRUE(copy->Find(L"Name").GetString() == L"first");
    EXPECT_EQ(9u, copy->Find(L"Items[1].v").GetDword());
    EXPECT_TRUE(IsNotFound(copy->Find(L"Items[0].w")));
    delete copy;
}

TEST(VariableTest, ResetStartsOverAndSparesTheNotFoundNode)
{
    Variable root(L"Cfg", Variable::_TYPE_STT);
    root.Create(L"a.b", Variable::_TYPE_LNG);
    root.Reset(L"Other", Variable::_TYPE_ARRAY + Variable::_TYPE_LNG);
    EXPECT_TRUE(root.GetName() == L"Other");
    // The old members are gone, and the count node of the new array type is not counted as a
    // child.
    EXPECT_EQ(0u, root.GetChildNumber());
    EXPECT_EQ(Variable::_TYPE_DWD, root.Find(L"#").GetType());

    // The not-found node is shared by failed lookups, so it ignores Reset and refuses new members.
    // If it took a type, later failures would look like real nodes.
    Variable::NotFound().Reset(L"x", Variable::_TYPE_STT);
    EXPECT_EQ(Variable::_TYPE_NONE, Variable::NotFound().GetType());
    EXPECT_TRUE(IsNotFound(Variable::NotFound().Create(L"y", Variable::_TYPE_LNG)));
}
