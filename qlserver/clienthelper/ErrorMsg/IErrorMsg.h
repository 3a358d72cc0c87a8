// ClientHelpClass::IErrorMsg: the one process-wide table that turns a lobby
// result code into its name (or, for one language, a short text) and a
// protocol message key such as "ip7" into a readable message name for the
// logs. Holders take a reference with CreateErrorMsg and give it back with
// Release; nothing here is locked (one thread at a time). Called by slot: the
// order below is a binary contract.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"

namespace ClientHelpClass
{

class IErrorMsg
{
public:
    // Slots 0 and 3 hand a text back the way the other compiler returns a
    // class from a member function: the object in ECX, then raw storage for
    // one Tessik::String as the first stack argument; the slot constructs the
    // text there and returns the storage, and the caller destroys the text.
    // This compiler swaps the object and the storage when a virtual function
    // returns a class by value, so no slot does; GetErrorMsg and
    // GetMessageName below give callers of this compiler the text by value.

    // 0: the text of code in the current language, else in language 1, else
    // the empty text.
    virtual Tessik::String* BuildErrorMsg(Tessik::String* storage, _dword code) = 0;
    // 1, 2: the current language (an engine language id). SetLanguage makes a
    // language with a table current (1); otherwise language 1 (0).
    virtual _dword GetLanguage() = 0;
    virtual _bool SetLanguage(_dword language) = 0;
    // 3: the name of the message of key ("ip7"), the empty text when unknown.
    virtual Tessik::String* BuildMessageName(Tessik::String* storage, const _char* key) = 0;
    // 4: gives one reference back; the last one destroys the instance.
    virtual void Release() = 0;
    // 5: the other compiler's deleting destructor: destroys the instance and,
    // with bit 0 of flags set, frees its memory (Release does both when the
    // last reference goes).
    virtual void Destroy(_dword flags) = 0;

    // Slot 0 and slot 3 for callers of this compiler.
    Tessik::String GetErrorMsg(_dword code)
    {
        alignas(Tessik::String) _byte storage[sizeof(Tessik::String)];
        return TakeText(BuildErrorMsg(reinterpret_cast<Tessik::String*>(storage), code));
    }
    Tessik::String GetMessageName(const _char* key)
    {
        alignas(Tessik::String) _byte storage[sizeof(Tessik::String)];
        return TakeText(BuildMessageName(reinterpret_cast<Tessik::String*>(storage), key));
    }

protected:
    ~IErrorMsg() {}

private:
    // A copy of a text that a slot built, which is then destroyed.
    static Tessik::String TakeText(Tessik::String* text)
    {
        Tessik::String result(*text);
        text->~String();
        return result;
    }
};

}

// The process-wide instance, built by the first call; each call counts as one
// reference. Null when it cannot be allocated (the call still counts).
extern "C" ClientHelpClass::IErrorMsg* CreateErrorMsg();
// Release of the process-wide instance; nothing when there is none.
extern "C" void ReleaseErrorMsg();
