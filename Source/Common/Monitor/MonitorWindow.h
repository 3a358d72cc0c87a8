// Tessik::MonitorWindow: a diagnostic window to which components add records:
// graph records that plot up to eight value series over time, and list
// records that show rows of text in a sortable list view. The window is a
// plain resizable top-level window: the record titles on the left, the
// current record's graph or list on the right.
//
// The window belongs to the thread that creates the monitor, which must pump
// messages. The record operations may come from any thread: they take the
// monitor's lock for the records and leave every window change to the
// monitor's thread (done at once there, posted from other threads). Refresh
// routines run on the monitor's thread without the monitor's lock held.
#pragma once

#include "Common/Pool.h"
#include "Common/TessikTypes.h"
#include "Source/Common/Monitor/MonitorRecord.h"
#include "Source/Common/Text/String.h"
#include "Source/Common/Threads/Lock.h"

namespace Tessik
{

// One series of a graph panel: its colour (0xAARRGGBB) and name.
struct MonitorSeries
{
    _dword mColor;
    const _char* mName;
};

class MonitorWindow
{
public:
    enum
    {
        _RECORD_SLOTS = 64,
        _REFRESH_INTERVAL = 2000,
        _REFRESH_TIMER = 1,
        _MESSAGE_SYNC = 0x0400 + 35,     // WM_USER + 35: record windows to make, show or destroy
        _MESSAGE_REFILL = 0x0400 + 36,   // WM_USER + 36: refill list record wparam
        _CHOOSER_ID = 0xFFF0,            // control id of the record title list
        _CHOOSER_WIDTH = 120,
    };

    // Makes a monitor with its hidden window titled title on the calling
    // thread; null when the window cannot be made. Release it with Release.
    static MonitorWindow* Create(StringPtr title);
    // Destroys the window and every record; on the monitor's thread only,
    // once every component given this monitor has been given null (or has
    // ended), since each one removes its own record.
    void Release();

    // Shows or hides the window (the shown flag follows).
    void Show();
    void Hide();
    _bool IsShown() const { return mShown; }
    // The window handle (an HWND).
    void* GetWindowHandle() const { return mWindow; }

    // A new graph record titled title (bars, no series yet); selected when
    // no record is current. Its id, or 0 when every slot is used.
    _dword AddGraphRecord(StringPtr title);
    // A graph record titled title with the count series given, the user
    // pointer data and the refresh routine callback: a component's panel.
    // Its id, or 0.
    _dword AddGraphPanel(StringPtr title, const MonitorSeries* series, _dword count, void* data,
        MonitorRecordCallback callback);
    // Graph record id: lines instead of bars.
    _bool SetGraphLines(_dword id);
    // Graph record id: history length 1200, every value history freed.
    _bool ResetGraphRecord(_dword id);
    // Graph record id: series 0-7 gets the name, the colour (0xAARRGGBB),
    // pen width 2 and scale 32.
    _bool SetGraphSeries(_dword id, _dword series, _dword color, StringPtr name);
    // Graph record id: value becomes the newest sample of series; the record
    // is repainted when it has no refresh routine and is shown and current.
    _bool AddGraphValue(_dword series, _dword id, _dword value);

    // A new list record titled title whose rows separate their fields with
    // separator; selected when no record is current. Its id, or 0.
    _dword AddListRecord(StringPtr title, _char separator);
    // List record id: one more column (kind 0 text, 1 integer, 2 decimal).
    _bool AddListColumn(_dword id, StringPtr name, _dword kind);
    // List record id: every row removed (the list view keeps what it shows
    // until its next refill).
    _bool ClearListRows(_dword id);
    // Graph record id: sample age of series (0 the newest); 0 when there
    // is none.
    _dword GetGraphValue(_dword series, _dword id, _dword age);

    // List record id: a row of fields joined by the record's separator.
    _bool AddListRow(_dword id, StringPtr text);
    // List record id: sorts by column (flags: 8 keeps the primary column; 0
    // ascending, 1 descending, any other value toggles) and remembers it.
    _bool SortListRecord(_dword id, int column, _dword flags);

    // The record's user pointer.
    _bool SetRecordData(_dword id, void* data);
    void* GetRecordData(_dword id);
    // The record's refresh routine; starts the refresh timer (2000 ms).
    _bool SetRecordCallback(_dword id, MonitorRecordCallback callback);
    // Makes record id current: sort column forgotten, its refresh routine run
    // (a list without one is refilled), its window shown.
    _bool SelectRecord(_dword id);
    // The current record id, 0 for none.
    _dword GetCurrentRecord() const { return mCurrent; }
    // Graph: repaint; list: refill now (posted from other threads).
    _bool UpdateRecord(_dword id);
    // Deletes record id; the current id becomes 0 when it was current.
    _bool RemoveRecord(_dword id);

    // The monitor's window procedure's work; for the frame only.
    void OnTimer();
    void OnRefill(_dword id, _bool force);
    void SyncWindows();
    void Layout();
    void OnChooserSelect();
    void PaintGraph(void* window, _dword id);
    int CompareListRows(_dword id, _dword a, _dword b);

private:
    MonitorWindow();
    ~MonitorWindow();

    _bool IsMonitorThread() const;
    _dword AddRecord(MonitorRecord* record);
    MonitorRecord* FindRecord(_dword id);
    MonitorGraphRecord* FindGraph(_dword id);
    MonitorListRecord* FindList(_dword id);
    void RequestSync();
    void RunRecordRefresh(_dword id, MonitorRecordCallback callback, _bool islist);
    void StartRefreshTimer();

    void* mWindow;
    void* mFont;
    _dword mThread;
    _bool mShown;
    int mSortColumn;
    _dword mSortFlags;
    _dword mCurrent;
    _dword mTimer;
    CriticalSection mLock;
    Pool<MonitorRecord*> mRecords;
};

}
