#include "Source/Common/System/Registry.h"
#include "Source/Common/Text/StringFormatter.h"

#include <windows.h>

namespace Tessik
{

namespace
{

const _dword _VALUE_CHARACTERS = 1024;
// One proxy per module and name: no real chain comes near this length, so a
// longer walk means a damaged or foreign chain.
const _dword _MAX_CHAIN_LENGTH = 1024;

const DWORD _READABLE_PAGES = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                              PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
const DWORD _WRITABLE_PAGES = PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;

// The variable name of name: "%s_%s" with the value of TessikPrefix when that
// is set, else name itself.
StringPtr VariableName(const _char* name, _char* buffer)
{
    _char prefix[_VALUE_CHARACTERS];
    const DWORD length = ::GetEnvironmentVariableW(L"TessikPrefix", prefix, _VALUE_CHARACTERS);
    if (length == 0 || length >= _VALUE_CHARACTERS)
        return StringFormatter::FormatBuffer(buffer, _VALUE_CHARACTERS, L"%s", name);
    return StringFormatter::FormatBuffer(buffer, _VALUE_CHARACTERS, L"%s_%s", prefix, name);
}

// 1 when every byte of [address, address + size) is committed memory of this
// process with one of the page protections in pages.
_bool IsMemoryAccessible(const void* address, _dword size, DWORD pages)
{
    const _byte* cursor = static_cast<const _byte*>(address);
    const _byte* end = cursor + size;
    if (end < cursor)
        return _false;
    while (cursor < end)
    {
        MEMORY_BASIC_INFORMATION region;
        if (::VirtualQuery(cursor, &region, sizeof(region)) != sizeof(region) || region.State != MEM_COMMIT ||
            (region.Protect & (PAGE_GUARD | PAGE_NOACCESS)) != 0 || (region.Protect & pages) == 0)
            return _false;
        cursor = static_cast<const _byte*>(region.BaseAddress) + region.RegionSize;
    }
    return _true;
}

// 1 when text is readable memory holding exactly name and its terminator.
_bool NameReadsBack(const _char* text, const _char* name)
{
    const _dword bytes = (StringQuery::Length(name) + 1) * sizeof(_char);
    return text != _null && IsMemoryAccessible(text, bytes, _READABLE_PAGES) && StringQuery::Equals(text, name);
}

}

_bool SetEnvironmentValue(const _char* name, const _char* text)
{
    _char variable[_VALUE_CHARACTERS];
    return ::SetEnvironmentVariableW(VariableName(name, variable), text != _null ? text : L"") != FALSE;
}

_bool GetEnvironmentValue(const _char* name, _dword& value)
{
    _char variable[_VALUE_CHARACTERS];
    _char text[_VALUE_CHARACTERS];
    const DWORD length = ::GetEnvironmentVariableW(VariableName(name, variable), text, _VALUE_CHARACTERS);
    if (length == 0 || length >= _VALUE_CHARACTERS)
        return _false;
    value = StringFormatter::HexStringToDword(text);
    return _true;
}

namespace
{

// The proxy chain of one name, as the process's variable describes it.
class ProxyChain
{
public:
    // The head proxy of the chain of name, or null when there is none or the
    // variable points at anything but a proxy of that name in this process.
    // Silent: the trace object itself is found through the registry.
    static SingletonProxy* ReadHead(const _char* name)
    {
        _dword address = 0;
        if (!GetEnvironmentValue(name, address) || address == 0)
            return _null;
        SingletonProxy* head = reinterpret_cast<SingletonProxy*>(address);
        if (!IsMemoryAccessible(head, sizeof(SingletonProxy), _WRITABLE_PAGES) ||
            !NameReadsBack(head->GetName(), name))
            return _null;
        return head;
    }

    // Makes proxy (null for none) the head of the chain of name.
    static void WriteHead(const _char* name, const SingletonProxy* proxy)
    {
        _char text[16];
        StringFormatter::FormatBuffer(text, 16, L"%.8x", (_dword) reinterpret_cast<UINT_PTR>(proxy));
        SetEnvironmentValue(name, text);
    }
};

}

SingletonProxy::SingletonProxy(const _char* name) : mName(name), mObject(_null), mNext(_null)
{
    SingletonProxy* head = ProxyChain::ReadHead(name);
    if (head == _null || head == this)
    {
        ProxyChain::WriteHead(name, this);
        return;
    }
    mObject = head->mObject;
    mNext = head->mNext;
    head->mNext = this;
}

SingletonProxy::~SingletonProxy()
{
    SingletonProxy* head = ProxyChain::ReadHead(mName);
    SingletonProxy* previous = _null;
    SingletonProxy* proxy = head;
    for (_dword steps = 0; proxy != this; steps++)
    {
        if (proxy == _null || proxy->mNext == proxy || steps == _MAX_CHAIN_LENGTH)
            return;
        previous = proxy;
        proxy = proxy->mNext;
    }
    if (previous != _null)
        previous->mNext = mNext;
    else
        ProxyChain::WriteHead(mName, mNext);
}

_bool SingletonProxy::SetSingleton(void* object, const _char* name)
{
    SingletonProxy* proxy = ProxyChain::ReadHead(name);
    if (proxy == _null)
        return _false;
    for (_dword steps = 0; proxy != _null && steps < _MAX_CHAIN_LENGTH; steps++)
    {
        proxy->mObject = object;
        proxy = proxy->mNext != proxy ? proxy->mNext : _null;
    }
    return _true;
}

}
