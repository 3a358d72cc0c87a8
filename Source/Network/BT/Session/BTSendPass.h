// Tessik::BTSendPass: the links of a BT session that got buffered messages
// during one pass of the network thread (its received messages and its
// update): questions whether peers hold a file, their answers and tracker
// requests go into their links' buffers, and the update at the end of the
// pass flushes each of those links once, so that what several tasks send one
// link leaves in one send and nothing waits for the flush interval. Used
// under the network manager's lock.
#pragma once

#include "Common/Array.h"
#include "Common/TessikTypes.h"
#include "Source/Network/BT/Peers/BTIdSet.h"

namespace Tessik
{

class BTSendPass
{
public:
    BTSendPass() : mLinks(8, 8) {}

    // The link of connection got a buffered message.
    void Note(_dword connection) { BTIdSet::Insert(mLinks, connection); }
    // The links noted since the last take, which are forgotten.
    void Take(Array<_dword>& links)
    {
        links = mLinks;
        mLinks.RemoveAll();
    }
    _bool IsEmpty() const { return mLinks.Number() == 0; }

private:
    Array<_dword> mLinks;
};

}
