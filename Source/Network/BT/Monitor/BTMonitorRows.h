// What the peer-to-peer monitor window shows at one refresh: the status line,
// the task rows and the peer rows, collected under the network manager's
// lock and put into the window's lists after it.
#pragma once

#include "Common/Array.h"
#include "Source/Common/Text/String.h"

namespace Tessik
{

struct BTMonitorRows
{
    struct Row
    {
        String mText;
        _bool mOnTop;  // inserted at the top of its list instead of appended
    };

    String mStatus;
    Array<Row> mTasks;
    Array<Row> mPeers;

    BTMonitorRows() : mStatus(), mTasks(16, 16), mPeers(16, 16) {}

    static void Add(Array<Row>& rows, const String& text, _bool ontop)
    {
        Row row = { text, ontop };
        rows.Append(row);
    }
};

}
