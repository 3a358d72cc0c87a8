// Tessik::Variable: a tree of named, typed values with structures and arrays.
//
// Paths join member names with "." (a.b.c); an array element is written [i]
// directly after the array's name (list[2].x); "#" after an array's name
// (list#) is its count node. Look-ups that fail return the shared "not found"
// node, whose type is 0, instead of null. Not thread-safe: the owner serialises
// access to a tree.
#pragma once

#include "Common/Array.h"
#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"

namespace Tessik
{

class Variable
{
public:
    enum
    {
        _TYPE_NONE = 0,
        _TYPE_CHR  = 1,
        _TYPE_TNY  = 2,
        _TYPE_SHT  = 3,
        _TYPE_LNG  = 4,
        _TYPE_BYT  = 5,
        _TYPE_WOD  = 6,
        _TYPE_DWD  = 7,
        _TYPE_FLT  = 8,
        _TYPE_STR  = 9,
        _TYPE_STT  = 10,
        // An array of a type has the type plus this flag.
        _TYPE_ARRAY = 256,
    };
    enum
    {
        // Paths nest at most this many members deep, so that text from a file
        // cannot drive the recursion of a tree without bound.
        _MAX_PATH_DEPTH = 256,
    };

    // A node of that name and type; an array gets its "#" count node, an array of
    // structures also its member template.
    Variable(StringPtr name = StringPtr(), _dword type = _TYPE_NONE);
    // Frees the value, count node, template and children.
    ~Variable();

    // Frees value, count node, template and children, then starts again as the
    // constructor does. Ignored on the "not found" node.
    void Reset(StringPtr name, _dword type);

    // The node at path below this one; an empty path gives this node; the "not
    // found" node when there is none.
    Variable& Find(StringPtr path);
    // The node at path, created with type when missing (missing parents become
    // structures). An existing node is returned unchanged whatever its type; a
    // member of an array of structures is added to its template and to every
    // element. The "not found" node on failure.
    Variable& Create(StringPtr path, _dword type);
    // Appends count elements to the array at path (clones of its template, or
    // new nodes of its element type) and returns the last; the "not found" node
    // for a count of 0 or -1 or a path that is not an array.
    Variable& AddElements(_dword count, StringPtr path);
    // Destroys element index of the array at path and renames the later ones; 1
    // on success, 0 when path is no array or index is not below its count.
    _bool RemoveElement(_dword index, StringPtr path);
    // A deep copy (name, type, value, template, count and children); the caller
    // deletes it.
    Variable* Clone() const;

    // The value of an LNG or DWD node (0 for other types).
    _dword GetDword() const;
    // Stores into an LNG or DWD node; ignored for other types.
    void SetDword(_dword value);
    // Stores into an SHT or WOD node; ignored for other types.
    void SetWord(_word value);
    // Stores into a TNY or BYT node; ignored for other types.
    void SetByte(_byte value);
    // The text of an STR node; the empty text when there is none.
    StringPtr GetString() const;
    // Replaces the text of an STR node with a copy (none kept for ""); ignored
    // for other types.
    void SetString(StringPtr text);
    // Stores a value text written with the type valueType when this node's type
    // takes it (CHR into CHR; TNY, BYT into TNY, BYT; SHT, WOD into SHT, WOD; LNG,
    // DWD into LNG, DWD; FLT into FLT; STR into STR); 1 when stored, 0 when the
    // types do not match (the node is unchanged).
    _bool SetValueText(_dword valueType, StringPtr text);
    // The raw 32 bits of a CHR, numeric or FLT node, zero-extended from the
    // node's width.
    _dword GetValue() const { return mValue; }

    // The node's name ("[i]" for an array element).
    StringPtr GetName() const { return mName.Text(); }
    // The node's type; 0 for the "not found" node.
    _dword GetType() const { return mType; }
    // 1 for an array of any element type.
    _bool IsArray() const { return IsArrayType(mType); }
    // Members of a structure, or elements of an array, in order.
    _dword GetChildNumber() const { return mChildren.Number(); }
    const Variable& GetChild(_dword index) const { return *mChildren[index]; }
    // The member template of an array of structures; null for other nodes.
    const Variable* GetTemplate() const { return mVariableTemplate; }

    // "CHR" ... "STT" and "#CHR" ... "#STT"; the empty text for other types.
    static StringPtr GetTypeName(_dword type);
    // The type of a type name; 0 for other names.
    static _dword ParseTypeName(StringPtr text);
    // 1 for "#CHR" ... "#STT" (a type plus 256).
    static _bool IsArrayType(_dword type);

    // Saves the tree under root as a typed-variable file, packed in the
    // compressed container when pack is set and packing succeeds; the save's
    // result.
    static _bool SaveFile(const Variable& root, StringPtr file, _bool pack);
    // Loads a typed-variable file and applies its operations to root; 1 when the
    // file was read, held operations and every one applied.
    static _bool LoadFile(StringPtr file, Variable& root);

    // The shared node of type 0 that stands for "not found".
    static Variable& NotFound();

private:
    Variable(const Variable&) = delete;
    Variable& operator=(const Variable&) = delete;

    void Initialise(StringPtr name, _dword type);
    void Release();
    Variable* FindStep(const _char* head, _dword headLength);
    Variable* FindChild(const _char* name, _dword nameLength) const;
    Variable& CreateAtDepth(StringPtr path, _dword type, _dword depth);
    Variable& AddMember(StringPtr member, _dword type);
    Variable& AddChild(StringPtr member, _dword type);
    void RenameElementsFrom(_dword index);
    void UpdateCount();

    String mName;
    _dword mType;
    union
    {
        _dword mValue;
        _char* mText;
    };
    Variable* mVariableTemplate;
    Variable* mCountNode;
    Array<Variable*> mChildren;
};

}
