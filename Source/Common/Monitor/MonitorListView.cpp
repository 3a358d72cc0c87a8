// The list view of a list record: its columns, its refill (at most every
// 2000 ms unless forced) and its sort by the record's compare.
#include "Source/Common/Monitor/MonitorWindow.h"

#include "Source/Common/Monitor/MonitorListView.h"
#include "Source/Common/System/Clock.h"

#include <windows.h>
#include <commctrl.h>

namespace Tessik
{

namespace
{

enum
{
    _COLUMN_WIDTH = 90,
};

struct SortContext
{
    MonitorWindow* mMonitor;
    _dword mId;
};

int CALLBACK CompareItems(LPARAM a, LPARAM b, LPARAM context)
{
    SortContext* sort = reinterpret_cast<SortContext*>(context);
    return sort->mMonitor->CompareListRows(sort->mId, (_dword) a, (_dword) b);
}

void InsertRow(HWND view, const MonitorListRecord& list, _dword row)
{
    String first = list.Field(row, 0);
    LVITEMW item = {};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = (int) row;
    item.pszText = const_cast<_char*>(first.Text());
    item.lParam = (LPARAM) row;
    const int index = (int) ::SendMessageW(view, LVM_INSERTITEMW, 0, (LPARAM) &item);
    for (_dword column = 1; column < list.mColumns.Number(); column++)
    {
        String field = list.Field(row, column);
        LVITEMW sub = {};
        sub.iSubItem = (int) column;
        sub.pszText = const_cast<_char*>(field.Text());
        ::SendMessageW(view, LVM_SETITEMTEXTW, (WPARAM) index, (LPARAM) &sub);
    }
}

}

void* MonitorListView::Create(void* parent, _dword id)
{
    INITCOMMONCONTROLSEX controls = { sizeof(controls), ICC_LISTVIEW_CLASSES };
    ::InitCommonControlsEx(&controls);
    return ::CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"", WS_CHILD | LVS_REPORT | LVS_SHOWSELALWAYS, 0, 0,
        0, 0, static_cast<HWND>(parent), (HMENU) (UINT_PTR) id, ::GetModuleHandleW(_null), _null);
}

void MonitorListView::SyncColumns(void* handle, const MonitorListRecord& list)
{
    HWND view = static_cast<HWND>(handle);
    HWND header = (HWND) ::SendMessageW(view, LVM_GETHEADER, 0, 0);
    _dword shown = header != _null ? (_dword) ::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0) : 0;
    for (; shown < list.mColumns.Number(); shown++)
    {
        LVCOLUMNW column = {};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        column.cx = _COLUMN_WIDTH;
        column.iSubItem = (int) shown;
        column.pszText = const_cast<_char*>(list.mColumns[shown].mName.Text());
        ::SendMessageW(view, LVM_INSERTCOLUMNW, (WPARAM) shown, (LPARAM) &column);
    }
}

int MonitorWindow::CompareListRows(_dword id, _dword a, _dword b)
{
    ScopedLock lock(mLock);
    MonitorListRecord* list = FindList(id);
    return list != _null ? list->CompareRows(a, b) : 0;
}

void MonitorWindow::OnRefill(_dword id, _bool force)
{
    ScopedLock lock(mLock);
    MonitorListRecord* list = FindList(id);
    // A refill sent from another thread can come before the posted request
    // that makes the record's window.
    if (list != _null && list->mWindow == _null)
        SyncWindows();
    const _dword now = Clock::GetTickCount();
    if (list == _null || list->mWindow == _null || !list->IsRefillDue(now, force))
        return;
    list->mRefilled = _true;
    list->mLastRefill = now;
    HWND view = static_cast<HWND>(list->mWindow);
    ::SendMessageW(view, WM_SETREDRAW, FALSE, 0);
    ::SendMessageW(view, LVM_DELETEALLITEMS, 0, 0);
    for (_dword row = 0; row < list->mRows.Number(); row++)
        InsertRow(view, *list, row);
    if (mSortColumn != -1)
    {
        SortContext context = { this, id };
        ::SendMessageW(view, LVM_SORTITEMS, (WPARAM) &context, (LPARAM) CompareItems);
    }
    ::SendMessageW(view, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(view, _null, TRUE);
}

}
