// Tessik::BTRequestPace: the pace of a message a BT session sends again and
// again (its report to the tracker, its question for more peers): due before
// it first went out, then once more than a period has passed since it last
// did. Times are the engine clock's milliseconds. Not thread-safe; the
// session's lock guards it.
#pragma once

#include "Common/TessikTypes.h"

namespace Tessik
{

class BTRequestPace
{
public:
    BTRequestPace() : mLastSent(0), mSent(_false) {}

    // 1 when the message never went out or more than period ms passed at now
    // since it last did.
    _bool IsDue(_dword now, _dword period) const { return !mSent || now - mLastSent > period; }
    // The message went out at now.
    void MarkSent(_dword now)
    {
        mSent = _true;
        mLastSent = now;
    }

private:
    _dword mLastSent;
    _bool mSent;
};

}
