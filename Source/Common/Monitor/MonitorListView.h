// The platform side of a list record: the report-style list view that shows it.
#pragma once

#include "Source/Common/Monitor/MonitorRecord.h"

namespace Tessik
{

namespace MonitorListView
{

// A hidden report-style list view child of parent with control id id; null
// on failure.
void* Create(void* parent, _dword id);
// Appends to the view the columns of list it does not show yet.
void SyncColumns(void* view, const MonitorListRecord& list);

}

}
