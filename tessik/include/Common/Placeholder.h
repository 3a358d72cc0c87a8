// Tessik::Placeholder: the scratch object a container hands out after a failed
// bounds assertion, so that a caller that goes on after the report reads a
// default value and writes into scratch instead of outside the container.
#pragma once

namespace Tessik
{

template <typename T>
class Placeholder
{
public:
    // A default-valued T owned by no container; reset on every call.
    static T& Get()
    {
        static T sObject;
        sObject = T();
        return sObject;
    }
};

}
