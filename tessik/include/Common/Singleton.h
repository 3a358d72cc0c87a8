// Tessik::Singleton: one instance per class. The constructor records the
// instance and asserts that none existed; the destructor clears it.
#pragma once

#include "Common/Assert.h"
#include "Common/TessikTypes.h"

namespace Tessik
{

template <typename T>
class Singleton
{
public:
    // The live instance; asserts "sSingleton != _null" (null when there is none).
    static T* GetSingleton()
    {
        TESSIK_ASSERT(sSingleton != _null);
        return sSingleton;
    }

protected:
    // Publishes this instance; asserts "sSingleton == _null".
    Singleton()
    {
        TESSIK_ASSERT(sSingleton == _null);
        sSingleton = static_cast<T*>(this);
    }
    // Clears the published instance; asserts "sSingleton != _null".
    ~Singleton()
    {
        TESSIK_ASSERT(sSingleton != _null);
        sSingleton = _null;
    }

private:
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

    static T* sSingleton;
};

template <typename T>
T* Singleton<T>::sSingleton = _null;

}
