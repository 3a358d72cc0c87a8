// ClientHelpClass::SharedErrorMsg: the process-wide ErrorMsg and its use
// count, behind the exports CreateErrorMsg and ReleaseErrorMsg. Plain
// process-wide values, not locked: one thread at a time.
#pragma once

namespace ClientHelpClass
{

class ErrorMsg;

class SharedErrorMsg
{
public:
    // One reference more: the instance, built when the count was 0. Null when
    // it cannot be allocated; the reference counts all the same.
    static ErrorMsg* AddReference();
    // One reference fewer; the last destroys the instance and forgets it.
    // Nothing when the count is 0.
    static void ReleaseReference();
    // The instance, or null when there is none.
    static ErrorMsg* Get();
    // For the destructor: when instance is the process-wide one, it and its
    // count are forgotten, so that the next reference builds a new one.
    static void Forget(const ErrorMsg* instance);
};

}
