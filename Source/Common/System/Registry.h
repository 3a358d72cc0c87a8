// The named-object registry: engine objects that every module of the process
// must share (the trace object, the storage and network singletons, objects of
// other modules) are found through process environment variables.
//
// The variable of a name (for example "TessikResourceManager") holds, as "%.8x",
// the address of the first SingletonProxy made for that name; when the variable
// "TessikPrefix" is set, every variable name gets its value and "_" in front.
// Each module keeps one static proxy per name; the proxies of all modules form
// one chain, and publishing stores the object in every proxy of the chain.
//
// A variable inherited from a parent process holds an address of that process:
// a chain head is accepted only when it is writable memory of this process
// whose name reads back, and every walk of a chain is bounded.
//
// No lock: objects are published and cleared on the main thread during start-up
// and shutdown; reading a proxy's object is safe from any thread afterwards.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"

namespace Tessik
{

// Sets the variable of name (prefix rule applied) to text, "" for null.
// 1 on success.
_bool SetEnvironmentValue(const _char* name, const _char* text);
// Reads the variable of name (prefix rule applied) as a hexadecimal number into
// value; 0 when it is missing or empty.
_bool GetEnvironmentValue(const _char* name, _dword& value);

// One module's record of a named object. The record is shared with modules
// built by other compilers: three 32-bit fields, no virtual functions.
class SingletonProxy
{
public:
    // Joins the chain of name behind its head and takes the head's object, or
    // starts a new chain and publishes this proxy. name must outlive the proxy.
    explicit SingletonProxy(const _char* name);
    // Leaves the chain; when this proxy is the head, the variable moves to the
    // next proxy ("00000000" when there is none).
    ~SingletonProxy();

    // The object published under this proxy's name, or null.
    void* GetPublished() const { return mObject; }
    const _char* GetName() const { return mName; }

    // Stores object (null to clear) in every proxy of the chain of name; 0 when
    // there is no chain.
    static _bool SetSingleton(void* object, const _char* name);

private:
    SingletonProxy(const SingletonProxy&) = delete;
    SingletonProxy& operator=(const SingletonProxy&) = delete;

    const _char* mName;
    void* mObject;
    SingletonProxy* mNext;
};

static_assert(sizeof(SingletonProxy) == 12, "SingletonProxy is {name, object, next}");

}
