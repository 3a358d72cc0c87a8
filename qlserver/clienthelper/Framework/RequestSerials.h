// QLClientHelper1::RequestSerials: the serials that the framework's timed
// requests carry in their context field. Each comes from the cryptographic
// random source and is never below _LEAST, so that a server can neither guess
// it nor take it for a context of fixed meaning; when the source fails, a
// counter that starts at _FIRST gives the serial instead. Runs on the thread
// that pumps the framework; no lock.
#pragma once

#include "Common/TessikTypes.h"

namespace QLClientHelper1
{

class RequestSerials
{
public:
    enum
    {
        _FIRST = 100,
        _LEAST = 0x10000,
    };

    RequestSerials() : m_Counter(0) {}

    // The counter starts again at _FIRST.
    void Restart() { m_Counter = _FIRST; }
    // The next serial; the counter moves on either way.
    _dword Next();

private:
    _dword m_Counter;
};

}
