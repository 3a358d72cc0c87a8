// Applying an operation set to a typed-variable tree.
#include "Source/Common/Formats/VariableOperationSet.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Formats/Variable.h"
#include "Source/Common/Text/StringFormatter.h"
#include "Source/Common/Text/TraceText.h"

namespace Tessik
{

namespace
{

// A typed value text "TYPE:value" split at its first ":"; without one the whole
// text is the type name and the value is empty.
struct TypedValue
{
    String mTypeName;
    String mValue;
    _bool mHasSeparator;

    explicit TypedValue(const String& text)
    {
        // The first colon splits, so STR:a:b is type STR with the value a:b. mHasSeparator tells
        // "STR:" with an empty value from a bare "STR".
        const _dword colon = text.IndexOf(L':');
        mHasSeparator = colon != (_dword) -1;
        mTypeName = mHasSeparator ? text.SubString(0, colon) : text;
        if (mHasSeparator)
            mValue = text.SubString(colon + 1, text.Length());
    }
};

_bool ApplyRED(const String& name, const String& value, Variable& root)
{
    root.Reset(name.Text(), Variable::ParseTypeName(value.Text()));
    return _true;
}

_bool ApplyDEF(const String& name, const String& value, Variable& root)
{
    const TypedValue typed(value);
    const _dword type = Variable::ParseTypeName(typed.mTypeName.Text());
    // A root of type 0, as an unknown type name in RED leaves it, takes no members, so it first
    // becomes an unnamed structure.
    if (root.GetType() == Variable::_TYPE_NONE)
        root.Reset(StringPtr(), Variable::_TYPE_STT);
    Variable& created = root.Create(name.Text(), type);
    // Type 0 means that the path could not be created or that a new member was given an unknown
    // type name.
    if (created.GetType() == Variable::_TYPE_NONE)
        return _false;
    // An existing member comes back with its old type, and keeps its value when none is given or
    // the types do not match.
    if (typed.mValue.Length() > 0)
        created.SetValueText(type, typed.mValue.Text());
    return _true;
}

_bool ApplyAPD(const String& name, const String& value, Variable& root)
{
    const _dword count = (_dword) StringFormatter::StringToLong(value.Text());
    // AddElements answers a count of 0 with the "not found" node, which would be taken for a
    // failure below.
    if (count == 0)
        return _true;
    const Variable& array = root.Find(name.Text());
    // The count is tested alone first because the sum can wrap: 0xFFFFFFFF added to one existing
    // element gives 0 and would pass the second test.
    if (count > VariableOperationSet::_MAX_ELEMENTS ||
        array.GetChildNumber() + count > VariableOperationSet::_MAX_ELEMENTS)
    {
        Trace::PrintError(L"[Variable] APD|%s|%s exceeds the limit of %d elements\r\n",
                          TraceText(name).Get(), TraceText(value).Get(), VariableOperationSet::_MAX_ELEMENTS);
        return _false;
    }
    return root.AddElements(count, name.Text()).GetType() != Variable::_TYPE_NONE;
}

_bool ApplyDEL(const String& name, const String& value, Variable& root)
{
    const _dword index = (_dword) StringFormatter::StringToLong(value.Text());
    // An index of -1 deletes nothing and succeeds; another index outside the array fails.
    return index == (_dword) -1 || root.RemoveElement(index, name.Text());
}

_bool ApplyUPD(const String& name, const String& value, Variable& root)
{
    const TypedValue typed(value);
    const _dword type = Variable::ParseTypeName(typed.mTypeName.Text());
    // "STR:" is accepted and empties a text, while a bare "STR" fails. Unlike DEF, an update
    // creates no node.
    if (!typed.mHasSeparator || type == Variable::_TYPE_NONE)
        return _false;
    Variable& target = root.Find(name.Text());
    if (target.GetType() == Variable::_TYPE_NONE)
        return _false;
    // A value of another type than the node's is passed over, not an error.
    target.SetValueText(type, typed.mValue.Text());
    return _true;
}

_bool ApplyOperation(const VariableOperationSet::Operation& operation, Variable& root)
{
    const String& name = VariableOperationSet::NameOf(operation);
    const String& value = VariableOperationSet::ValueOf(operation);
    switch (VariableOperationSet::CodeOf(operation))
    {
    case VariableOperationSet::_OPERATION_RED: return ApplyRED(name, value, root);
    case VariableOperationSet::_OPERATION_DEF: return ApplyDEF(name, value, root);
    case VariableOperationSet::_OPERATION_APD: return ApplyAPD(name, value, root);
    case VariableOperationSet::_OPERATION_DEL: return ApplyDEL(name, value, root);
    case VariableOperationSet::_OPERATION_UPD: return ApplyUPD(name, value, root);
    // QUE and unknown codes change nothing and count as applied.
    default: return _true;
    }
}

}

// Runs the operations in stored order, since DEF makes the nodes that APD extends and UPD looks
// up. The first failure ends the run; what was applied before it stays.
_bool VariableOperationSet::Apply(Variable& root) const
{
    for (_dword i = 0; i < mOperations.Number(); i++)
    {
        const Operation& operation = mOperations[i];
        if (!ApplyOperation(operation, root))
        {
            Trace::PrintError(L"[Variable] Cannot apply %s|%s|%s\r\n", GetOperationName(CodeOf(operation)).Text(),
                              TraceText(NameOf(operation)).Get(), TraceText(ValueOf(operation)).Get());
            return _false;
        }
    }
    return _true;
}

}
