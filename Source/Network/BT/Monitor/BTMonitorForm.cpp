/*
 * Computes control positions and converts between speed fields and budgets, without keeping any
 * state. Typed text goes through ParseField and then a budget function, and a stored budget comes
 * back through a field function.
 */
#include "Source/Network/BT/Monitor/BTMonitorForm.h"

namespace Tessik
{

namespace
{

// Budgets are worked out in 64 bits: a field of many digits times 1024 does
// not wrap into a small budget.
_qword FieldBytes(_dword kib)
{
    return (_qword) kib * 1024;
}

_dword FieldOf(int budget, _dword limit)
{
    // The unlimited budget -1 becomes 4294967295 here, so 4194303 KiB, which the limit cuts to
    // 5000 or 2000. Both lie above the unlimited thresholds, so applying the shown number gives -1
    // again.
    const _dword kib = (_dword) budget / 1024;
    return kib > limit ? limit : kib;
}

}

BTMonitorForm::Placement BTMonitorForm::Place(_dword id, int width, int height)
{
    // For a height of 400, tasks is 123 and peers 247, so the status line starts at 370 and the
    // bottom row at 385.
    const int tasks = (height - 30) / 3;
    const int peers = height - tasks - 30;
    const int unit = width / 5;
    const int bottom = height - _ROW_HEIGHT;
    switch (id)
    {
    case _ID_PEERS:
        return { 0, 0, width, peers };
    case _ID_TASKS:
        return { 0, peers, width, tasks };
    case _ID_STATUS:
        return { 0, height - 30, width, _ROW_HEIGHT };
    case _ID_DOWNLOAD_LABEL:
        return { 0, bottom, unit, _ROW_HEIGHT };
    case _ID_DOWNLOAD_FIELD:
        return { unit, bottom, unit, _ROW_HEIGHT };
    case _ID_UPLOAD_LABEL:
        return { 2 * unit, bottom, unit, _ROW_HEIGHT };
    case _ID_UPLOAD_FIELD:
        return { 3 * unit, bottom, unit, _ROW_HEIGHT };
    case _ID_APPLY:
        return { 4 * unit, bottom, unit, _ROW_HEIGHT };
    default:
        return { 0, 0, 0, 0 };
    }
}

_dword BTMonitorForm::ParseField(StringPtr text)
{
    _qword value = 0;
    for (const _char* digit = text.Text(); *digit >= L'0' && *digit <= L'9'; digit++)
    {
        value = value * 10 + (_qword) (*digit - L'0');
        // Checked after each digit, so the 64-bit product cannot overflow however long the text
        // is.
        if (value > 0xFFFFFFFFull)
            return 0xFFFFFFFF;
    }
    return (_dword) value;
}

int BTMonitorForm::DownloadBudget(_dword kib)
{
    const _qword bytes = FieldBytes(kib);
    if (bytes >= _UNLIMITED_DOWNLOAD_FROM)
        return -1;
    // A field of 0 gives 51200 here, whereas UploadBudget keeps 0; 2047 gives 2096128, and 2048
    // reaches the unlimited threshold.
    return bytes < _MIN_DOWNLOAD ? _MIN_DOWNLOAD : (int) bytes;
}

int BTMonitorForm::UploadBudget(_dword kib)
{
    const _qword bytes = FieldBytes(kib);
    return bytes >= _UNLIMITED_UPLOAD_FROM ? -1 : (int) bytes;
}

_dword BTMonitorForm::DownloadField(int budget)
{
    return FieldOf(budget, _DOWNLOAD_FIELD_LIMIT);
}

_dword BTMonitorForm::UploadField(int budget)
{
    return FieldOf(budget, _UPLOAD_FIELD_LIMIT);
}

}
