// Tessik::IBTMonitorSource: what the peer-to-peer monitor window asks of the
// session it shows: the rows of one refresh, the budgets its speed fields
// show, and the budgets its Apply button sets. The window's thread calls it
// with the network manager's lock held; the session implements it.
#pragma once

#include "Source/Common/Text/String.h"

namespace Tessik
{

struct BTMonitorRows;

class IBTMonitorSource
{
public:
    // The status line, the task rows and the peer rows as they are now.
    virtual void CollectMonitorRows(BTMonitorRows& rows) = 0;
    // Sets both budgets (bytes per second, -1 unlimited); the result is the
    // configuration file to save them to.
    virtual String ApplyMonitorBudgets(int maxdownload, int maxupload) = 0;
    // The budgets in bytes per second (-1 unlimited, 0 none).
    virtual int GetMaxDownloadSpeed() const = 0;
    virtual int GetMaxUploadSpeed() const = 0;

protected:
    ~IBTMonitorSource() {}
};

}
