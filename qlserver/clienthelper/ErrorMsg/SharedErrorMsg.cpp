/*
 * Keeps one instance alive between the first reference and the last, with the exported functions
 * as thin wrappers over the count.
 */
#include "qlserver/clienthelper/ErrorMsg/SharedErrorMsg.h"

#include "qlserver/clienthelper/ErrorMsg/ErrorMsg.h"

#include <new>

namespace ClientHelpClass
{

namespace
{

ErrorMsg* sInstance = _null;
_dword sUseCount = 0;

}

ErrorMsg* SharedErrorMsg::AddReference()
{
    if (sUseCount == 0)
        sInstance = new (std::nothrow) ErrorMsg();
    sUseCount++;
    return sInstance;
}

void SharedErrorMsg::ReleaseReference()
{
    // The first test keeps the unsigned count from wrapping below 0.
    if (sUseCount == 0 || --sUseCount != 0)
        return;
    ErrorMsg* instance = sInstance;
    // Cleared before the delete, so that the destructor's call to Forget no longer matches and
    // returns early.
    sInstance = _null;
    delete instance;
}

ErrorMsg* SharedErrorMsg::Get()
{
    return sInstance;
}

void SharedErrorMsg::Forget(const ErrorMsg* instance)
{
    if (instance != sInstance)
        return;
    sInstance = _null;
    sUseCount = 0;
}

}

extern "C" ClientHelpClass::IErrorMsg* CreateErrorMsg()
{
    return ClientHelpClass::SharedErrorMsg::AddReference();
}

extern "C" void ReleaseErrorMsg()
{
    ClientHelpClass::ErrorMsg* instance = ClientHelpClass::SharedErrorMsg::Get();
    if (instance != _null)
        instance->Release();
}
