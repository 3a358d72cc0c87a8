// The record operations of a monitor window: the record pool, graph values,
// list rows and their sorting, selection and removal.
#include "Source/Common/Monitor/MonitorWindow.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/System/Clock.h"

#include <windows.h>

namespace Tessik
{

MonitorWindow::MonitorWindow()
    : mWindow(_null), mFont(_null), mThread(::GetCurrentThreadId()), mShown(_false), mSortColumn(-1), mSortFlags(0),
      mCurrent(0), mTimer(0), mLock(), mRecords(_RECORD_SLOTS)
{
    // Slot 0 stays taken: 0 is never a record id.
    mRecords.Insert(_null, 0);
}

MonitorWindow::~MonitorWindow()
{
    for (Pool<MonitorRecord*>::Iterator it = mRecords.GetHead(); it.Valid(); ++it)
        delete *it;
}

_bool MonitorWindow::IsMonitorThread() const
{
    return ::GetCurrentThreadId() == mThread;
}

_dword MonitorWindow::AddRecord(MonitorRecord* record)
{
    _dword id;
    {
        ScopedLock lock(mLock);
        id = mRecords.Add(record);
        if (id == Pool<MonitorRecord*>::_INDEX_NONE)
        {
            delete record;
            return 0;
        }
        record->mId = id;
        if (mCurrent == 0)
            mCurrent = id;
    }
    RequestSync();
    return id;
}

MonitorRecord* MonitorWindow::FindRecord(_dword id)
{
    return id != 0 && mRecords.Contains(id) ? mRecords[id] : _null;
}

MonitorGraphRecord* MonitorWindow::FindGraph(_dword id)
{
    MonitorRecord* record = FindRecord(id);
    return record != _null && record->mType == MonitorRecord::_TYPE_GRAPH ? static_cast<MonitorGraphRecord*>(record)
                                                                          : _null;
}

MonitorListRecord* MonitorWindow::FindList(_dword id)
{
    MonitorRecord* record = FindRecord(id);
    return record != _null && record->mType == MonitorRecord::_TYPE_LIST ? static_cast<MonitorListRecord*>(record)
                                                                         : _null;
}

// Window work happens on the monitor's thread: at once there, else posted.
void MonitorWindow::RequestSync()
{
    if (IsMonitorThread())
        SyncWindows();
    else
        ::PostMessageW(static_cast<HWND>(mWindow), _MESSAGE_SYNC, 0, 0);
}

_dword MonitorWindow::AddGraphRecord(StringPtr title)
{
    return AddRecord(new MonitorGraphRecord(title));
}

_dword MonitorWindow::AddGraphPanel(StringPtr title, const MonitorSeries* series, _dword count, void* data,
    MonitorRecordCallback callback)
{
    const _dword id = AddGraphRecord(title);
    for (_dword k = 0; k < count && id != 0; k++)
        SetGraphSeries(id, k, series[k].mColor, series[k].mName);
    SetRecordData(id, data);
    SetRecordCallback(id, callback);
    return id;
}

_bool MonitorWindow::SetGraphLines(_dword id)
{
    ScopedLock lock(mLock);
    MonitorGraphRecord* graph = FindGraph(id);
    if (graph != _null)
        graph->mBars = _false;
    return graph != _null;
}

_bool MonitorWindow::ResetGraphRecord(_dword id)
{
    ScopedLock lock(mLock);
    MonitorGraphRecord* graph = FindGraph(id);
    if (graph != _null)
        graph->Reset();
    return graph != _null;
}

_bool MonitorWindow::SetGraphSeries(_dword id, _dword series, _dword color, StringPtr name)
{
    ScopedLock lock(mLock);
    MonitorGraphRecord* graph = FindGraph(id);
    return graph != _null && graph->DefineSeries(series, color, name);
}

_bool MonitorWindow::AddGraphValue(_dword series, _dword id, _dword value)
{
    void* repaint = _null;
    {
        ScopedLock lock(mLock);
        MonitorGraphRecord* graph = FindGraph(id);
        if (graph == _null || !graph->AddValue(series, value))
            return _false;
        if (graph->mCallback == _null && mShown && mCurrent == id)
            repaint = graph->mWindow;
    }
    if (repaint != _null)
    {
        ::InvalidateRect(static_cast<HWND>(repaint), _null, TRUE);
        if (IsMonitorThread())
            ::UpdateWindow(static_cast<HWND>(repaint));
    }
    return _true;
}

_dword MonitorWindow::GetGraphValue(_dword series, _dword id, _dword age)
{
    ScopedLock lock(mLock);
    MonitorGraphRecord* graph = FindGraph(id);
    if (graph == _null || series >= MonitorGraphRecord::_SERIES_NUMBER || age >= graph->mHistoryLength)
        return 0;
    const _dword* history = graph->mSeries[series].mHistory;
    return history != _null ? history[age] : 0;
}

_dword MonitorWindow::AddListRecord(StringPtr title, _char separator)
{
    return AddRecord(new MonitorListRecord(title, separator));
}

_bool MonitorWindow::AddListColumn(_dword id, StringPtr name, _dword kind)
{
    {
        ScopedLock lock(mLock);
        MonitorListRecord* list = FindList(id);
        if (list == _null)
            return _false;
        MonitorListRecord::Column column = { String(name.Text()), kind, _false };
        list->mColumns.Append(column);
    }
    RequestSync();
    return _true;
}

_bool MonitorWindow::ClearListRows(_dword id)
{
    ScopedLock lock(mLock);
    MonitorListRecord* list = FindList(id);
    if (list != _null)
        list->mRows.RemoveAll();
    return list != _null;
}

_bool MonitorWindow::AddListRow(_dword id, StringPtr text)
{
    ScopedLock lock(mLock);
    MonitorListRecord* list = FindList(id);
    if (list == _null)
        return _false;
    MonitorListRecord::Row row = { list->mRows.Number(), String(text.Text()) };
    list->mRows.Append(row);
    return _true;
}

_bool MonitorWindow::SetRecordData(_dword id, void* data)
{
    ScopedLock lock(mLock);
    MonitorRecord* record = FindRecord(id);
    if (record != _null)
        record->mUserData = data;
    return record != _null;
}

void* MonitorWindow::GetRecordData(_dword id)
{
    ScopedLock lock(mLock);
    MonitorRecord* record = FindRecord(id);
    return record != _null ? record->mUserData : _null;
}

_bool MonitorWindow::SetRecordCallback(_dword id, MonitorRecordCallback callback)
{
    {
        ScopedLock lock(mLock);
        MonitorRecord* record = FindRecord(id);
        if (record == _null)
            return _false;
        record->mCallback = callback;
    }
    if (IsMonitorThread())
        StartRefreshTimer();
    else
        RequestSync();
    return _true;
}

_bool MonitorWindow::SelectRecord(_dword id)
{
    MonitorRecordCallback callback;
    _bool islist;
    {
        ScopedLock lock(mLock);
        MonitorRecord* record = FindRecord(id);
        if (record == _null)
            return _false;
        mSortColumn = -1;
        mSortFlags = 0;
        mCurrent = id;
        callback = record->mCallback;
        islist = record->mType == MonitorRecord::_TYPE_LIST;
    }
    RunRecordRefresh(id, callback, islist);
    RequestSync();
    return _true;
}

// A record's refresh routine, or for a list without one a refill (forced on
// selection), on the monitor's thread.
void MonitorWindow::RunRecordRefresh(_dword id, MonitorRecordCallback callback, _bool islist)
{
    if (!IsMonitorThread())
    {
        if (islist && callback == _null)
            ::PostMessageW(static_cast<HWND>(mWindow), _MESSAGE_REFILL, id, 0);
        return;
    }
    if (callback != _null)
        callback(*this, id);
    else if (islist)
        OnRefill(id, _false);
}

_bool MonitorWindow::UpdateRecord(_dword id)
{
    void* window;
    _dword type;
    {
        ScopedLock lock(mLock);
        MonitorRecord* record = FindRecord(id);
        if (record == _null)
            return _false;
        window = record->mWindow;
        type = record->mType;
    }
    if (type == MonitorRecord::_TYPE_GRAPH)
        ::InvalidateRect(static_cast<HWND>(window != _null ? window : mWindow), _null, TRUE);
    else if (type == MonitorRecord::_TYPE_LIST && IsMonitorThread())
        OnRefill(id, _true);
    else if (type == MonitorRecord::_TYPE_LIST)
        ::SendNotifyMessageW(static_cast<HWND>(mWindow), _MESSAGE_REFILL, id, 1);
    return _true;
}

_bool MonitorWindow::RemoveRecord(_dword id)
{
    {
        ScopedLock lock(mLock);
        MonitorRecord* record = FindRecord(id);
        if (record == _null)
            return _false;
        TESSIK_ASSERT( record->mType == MonitorRecord::_TYPE_BASIC || record->mType == MonitorRecord::_TYPE_GRAPH || record->mType == MonitorRecord::_TYPE_LIST );
        mRecords.Remove(id);
        if (mCurrent == id)
            mCurrent = 0;
        // Its window is destroyed by the next sync on the monitor's thread.
        delete record;
    }
    RequestSync();
    return _true;
}

_bool MonitorWindow::SortListRecord(_dword id, int column, _dword flags)
{
    {
        ScopedLock lock(mLock);
        MonitorListRecord* list = FindList(id);
        if (list == _null || !list->ApplySort(column, flags))
            return _false;
        mSortColumn = column;
        mSortFlags = flags;
    }
    if (IsMonitorThread())
        OnRefill(id, _true);
    else
        ::PostMessageW(static_cast<HWND>(mWindow), _MESSAGE_REFILL, id, 1);
    return _true;
}

}
