// The typed-variable tree: nodes, paths, structures and arrays.
#include "Source/Common/Formats/Variable.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Memory/Memory.h"
#include "Source/Common/Text/StringFormatter.h"

namespace Tessik
{

namespace
{

_bool IsPathSeparator(_char character)
{
    return character == L'.' || character == L'[' || character == L'#';
}

// The head of a path runs up to the first ".", "[" or "#" that is not its first
// character.
_dword HeadLength(const _char* path)
{
    // Starts at 1, so the path must not be empty, and a leading "[" or "#" belongs to the head:
    // list[2].x falls into list, [2] and x, and list# into list and #.
    _dword length = 1;
    while (path[length] != 0 && !IsPathSeparator(path[length]))
        length++;
    return length;
}

Variable sNotFound;

}

Variable::Variable(StringPtr name, _dword type) : mChildren(20, 10)
{
    Initialise(name, type);
}

Variable::~Variable()
{
    Release();
}

Variable& Variable::NotFound()
{
    return sNotFound;
}

void Variable::Reset(StringPtr name, _dword type)
{
    // The shared node must keep type 0, since callers recognise a failed look-up by it.
    if (this == &sNotFound)
        return;
    Release();
    Initialise(name, type);
}

// Overwrites the pointers without freeing them, so the node must be new or released. Neither the
// count node nor the template is an array, so building them here goes no deeper.
void Variable::Initialise(StringPtr name, _dword type)
{
    mName = name;
    mType = type;
    mValue = 0;
    mVariableTemplate = _null;
    mCountNode = _null;
    if (IsArrayType(type))
        mCountNode = new Variable(L"#", _TYPE_DWD);
    if (type == _TYPE_ARRAY + _TYPE_STT)
        mVariableTemplate = new Variable(L"", _TYPE_STT);
}

void Variable::Release()
{
    if (mType == _TYPE_STR)
        delete[] mText;
    mValue = 0;
    delete mVariableTemplate;
    mVariableTemplate = _null;
    delete mCountNode;
    mCountNode = _null;
    for (_dword i = 0; i < mChildren.Number(); i++)
        delete mChildren[i];
    mChildren.Clear();
}

Variable& Variable::Find(StringPtr path)
{
    Variable* node = this;
    const _char* rest = path;
    while (*rest != 0)
    {
        const _dword headLength = HeadLength(rest);
        node = node->FindStep(rest, headLength);
        if (node == _null)
            return sNotFound;
        rest += headLength;
        // A dot is skipped, but "[" and "#" stay as the start of the next head, where FindStep
        // looks for them.
        if (*rest == L'.')
            rest++;
    }
    return *node;
}

Variable* Variable::FindStep(const _char* head, _dword headLength)
{
    if (IsArray() && head[0] == L'[')
    {
        // A negative index turns into a large unsigned number and fails the bound like one past
        // the end.
        const _dword index = (_dword) StringFormatter::StringToLong(head + 1);
        return index < mChildren.Number() ? mChildren[index] : _null;
    }
    // Elements of an array are named [i], so a member name written straight after the array, as in
    // list.x, is found in the template. The count node is tried last.
    Variable* match = FindChild(head, headLength);
    if (match == _null && mVariableTemplate != _null)
        match = mVariableTemplate->FindChild(head, headLength);
    if (match == _null && headLength == 1 && head[0] == L'#')
        match = mCountNode;
    return match;
}

Variable* Variable::FindChild(const _char* name, _dword nameLength) const
{
    for (_dword i = 0; i < mChildren.Number(); i++)
    {
        const String& childName = mChildren[i]->mName;
        // MemCmp is true for equal bytes here, unlike the C memcmp. The length is compared first
        // because name runs on into the rest of the path.
        if (childName.Length() == nameLength && Memory::MemCmp(childName.Text(), name, nameLength * sizeof(_char)))
            return mChildren[i];
    }
    return _null;
}

Variable& Variable::Create(StringPtr path, _dword type)
{
    return CreateAtDepth(path, type, 0);
}

// Splits at the last dot: a.b.c needs a.b, which then gains c. Missing parents are made from the
// outermost inwards as the recursion returns, so a path refused at the depth limit leaves no nodes
// behind.
Variable& Variable::CreateAtDepth(StringPtr path, _dword type, _dword depth)
{
    if (depth >= _MAX_PATH_DEPTH)
        return sNotFound;
    const _dword lastDot = path.LastIndexOf(L'.');
    if (lastDot == (_dword) -1)
        return AddMember(path, type);
    const _char* member = (const _char*) path + lastDot + 1;
    // Tested before the parent is looked up, so "a." creates nothing; ".x" has an empty parent
    // path and lands in this node.
    if (*member == 0)
        return sNotFound;
    const String parentPath((const _char*) path, lastDot);
    Variable* parent = &Find(parentPath.Text());
    if (parent == &sNotFound && parentPath.Length() > 0)
        parent = &CreateAtDepth(parentPath.Text(), _TYPE_STT, depth + 1);
    return parent == &sNotFound ? sNotFound : parent->AddMember(member, type);
}

// Adds a member to this container: a structure, or the template (and every
// element) of an array of structures.
Variable& Variable::AddMember(StringPtr member, _dword type)
{
    if (member.Length() == 0)
        return sNotFound;
    if (!IsArray())
        return mType == _TYPE_STT ? AddChild(member, type) : sNotFound;

    const Variable& subvariable = *this;
    TESSIK_ASSERT(subvariable.mVariableTemplate != _null);
    if (mVariableTemplate == _null || mVariableTemplate->mType != _TYPE_STT)
        return sNotFound;
    // The caller gets the template's member. Elements appended later receive it through Clone; the
    // present ones need it added here.
    Variable& result = mVariableTemplate->AddChild(member, type);
    for (_dword i = 0; i < mChildren.Number(); i++)
        if (mChildren[i]->mType == _TYPE_STT)
            mChildren[i]->AddChild(member, type);
    return result;
}

Variable& Variable::AddChild(StringPtr member, _dword type)
{
    Variable* existing = FindChild(member, member.Length());
    if (existing != _null)
        return *existing;
    Variable* child = new Variable(member, type);
    mChildren.Append(child);
    return *child;
}

Variable& Variable::AddElements(_dword count, StringPtr path)
{
    Variable& array = Find(path);
    if (count == 0 || count == (_dword) -1 || !array.IsArray())
        return sNotFound;
    Variable* element = _null;
    for (_dword i = 0; i < count; i++)
    {
        // The mask drops the array flag: 263, an array of DWD, gives 7.
        element = array.mVariableTemplate != _null ? array.mVariableTemplate->Clone()
                                                   : new Variable(L"", array.mType & 0xFF);
        element->mName.Format(L"[%d]", array.mChildren.Number());
        array.mChildren.Append(element);
    }
    array.UpdateCount();
    return *element;
}

_bool Variable::RemoveElement(_dword index, StringPtr path)
{
    Variable& array = Find(path);
    if (!array.IsArray() || index >= array.mChildren.Number())
        return _false;
    delete array.mChildren[index];
    array.mChildren.Remove(index);
    // Names hold the index, so those after the gap move down by one: with [1] removed, [2] becomes
    // [1].
    array.RenameElementsFrom(index);
    array.UpdateCount();
    return _true;
}

void Variable::RenameElementsFrom(_dword index)
{
    for (_dword i = index; i < mChildren.Number(); i++)
        mChildren[i]->mName.Format(L"[%d]", i);
}

void Variable::UpdateCount()
{
    if (mCountNode != _null)
        mCountNode->mValue = mChildren.Number();
}

Variable* Variable::Clone() const
{
    // Built with type 0 so that the constructor allocates no count node or template, which the
    // assignments below would leak.
    Variable* copy = new Variable(mName.Text(), _TYPE_NONE);
    copy->mType = mType;
    copy->mValue = mValue;
    if (mType == _TYPE_STR)
    {
        // The union has just taken over the source's value; it is cleared so that the two nodes
        // never own one text.
        copy->mText = _null;
        copy->SetString(GetString());
    }
    copy->mVariableTemplate = mVariableTemplate != _null ? mVariableTemplate->Clone() : _null;
    copy->mCountNode = mCountNode != _null ? mCountNode->Clone() : _null;
    for (_dword i = 0; i < mChildren.Number(); i++)
        copy->mChildren.Append(mChildren[i]->Clone());
    return copy;
}

}
