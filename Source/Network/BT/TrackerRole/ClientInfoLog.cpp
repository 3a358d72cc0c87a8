/*
 * Writes client reports as binary records into log files that begin with a magic number and a
 * version. Write drives it all: it turns away a client that had a record too recently, closes a
 * file grown past the roll-over size, opens a new one when none is open and then writes the record
 * field by field. The open file, its name and its written size belong together: Open sets them and
 * Close resets them.
 */
#include "Source/Network/BT/TrackerRole/ClientInfoLog.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Files/FileFinder.h"
#include "Source/Common/System/Clock.h"
#include "Source/Common/System/System.h"
#include "Source/Common/Text/StringFormatter.h"
#include "Source/Network/BT/Peers/AddressKey.h"

#include <windows.h>

#include <stddef.h>
#include <string.h>
#include <time.h>

namespace Tessik
{

namespace
{

const _byte _MAGIC_NUMBER[4] = {'G', 'L', 'L', 'Q'};
const _dword _VERSION = 1;
// Names tried for one time stamp before opening gives up.
const _dword _NAME_TRIES = 10;

// The fields of a record in file order, with the text reported when one of
// them cannot be written whole.
struct RecordField
{
    // The place in the record in memory. In the file the fields follow one another directly, so
    // padding in the struct is not written.
    _dword mOffset;
    _dword mSize;
    const _char* mAssertion;
};

// A count of the report at its place in the record.
#define TESSIK_COUNT_FIELD(name)                                                                                  \
    {offsetof(ClientInfoLogRecord, mCounts) + offsetof(BTClientInfoMessage, name) -                               \
         offsetof(BTClientInfoMessage, mDLPeerNumber),                                                            \
     sizeof(BTClientInfoMessage::name), L"written == sizeof(info." #name ")"}

// The order of the entries is the file format. A count is found by its distance from mDLPeerNumber
// in the message, which fits the record only because RecordOf copies the counts as one block.
const RecordField _RECORD_FIELDS[] = {
    {offsetof(ClientInfoLogRecord, mTime), 4, L"written == sizeof(time)"},
    {offsetof(ClientInfoLogRecord, mId), 8, L"written == sizeof(info.mId)"},
    TESSIK_COUNT_FIELD(mDLPeerNumber),
    TESSIK_COUNT_FIELD(mULPeerNumber),
    TESSIK_COUNT_FIELD(mDLSpeed),
    TESSIK_COUNT_FIELD(mULSpeed),
    TESSIK_COUNT_FIELD(mDataRate),
    TESSIK_COUNT_FIELD(mNormalTaskNumber),
    TESSIK_COUNT_FIELD(mBackgroundTaskNumber),
    TESSIK_COUNT_FIELD(mDLFileNumber),
    TESSIK_COUNT_FIELD(mULFileNumber),
    {offsetof(ClientInfoLogRecord, mLink), 8, L"written == sizeof(addr)"},
};

#undef TESSIK_COUNT_FIELD

String ProgramName()
{
    return StringFormatter::GetFileName(System::GetProcessFileName(), _true, _false);
}

ClientInfoLogRecord RecordOf(const BTClientInfoMessage& report, const Address& link)
{
    ClientInfoLogRecord record;
    record.mTime = (_dword) ::time(_null);
    record.mId = report.mId;
    // One copy takes all the counts, so they must lie in the message from mDLPeerNumber on exactly
    // as the offsets in the field table assume.
    memcpy(record.mCounts, &report.mDLPeerNumber, sizeof(record.mCounts));
    record.mLink = link;
    return record;
}

}

ClientInfoLog::ClientInfoLog()
    : mEnabled(_false), mWritten(0), mFolder(System::GetProcessDir() + L"\\Log"), mRollOverSize(_ROLL_OVER_SIZE),
      mFileLimit(_FILE_LIMIT), mLastForget(Clock::GetTickCount())
{
}

// Returns the state asked for, not whether a file could be opened: after a failed Open logging
// stays enabled and Write tries again.
_bool ClientInfoLog::Enable(_bool on)
{
    if (!on)
    {
        Close();
        mEnabled = _false;
        return on;
    }
    mEnabled = _true;
    if (!mFile.IsOpen())
        Open();
    return on;
}

_bool ClientInfoLog::IsEnabled()
{
    return mEnabled;
}

void ClientInfoLog::Write(const BTClientInfoMessage& report, const Address& link)
{
    // While logging is off the second test is not reached, so no client uses up its turn.
    if (!mEnabled || !TakeClientTurn(link, Clock::GetTickCount()))
        return;
    // The size is tested before a record is written, so a file may end past the limit by its last
    // record, but no record is split over two files.
    if (mFile.IsOpen() && mWritten > mRollOverSize)
        Close();
    if (!mFile.IsOpen() && !Open())
        return;
    WriteRecord(RecordOf(report, link));
}

void ClientInfoLog::SetFolder(StringPtr folder)
{
    // An open file stays where it is; the new folder counts from the next Open on.
    mFolder = folder;
}

StringPtr ClientInfoLog::GetFileName()
{
    return mFileName;
}

void ClientInfoLog::SetRollOverSize(_dword bytes)
{
    mRollOverSize = bytes;
}

void ClientInfoLog::SetFileLimit(_dword files)
{
    mFileLimit = files;
}

_bool ClientInfoLog::Open()
{
    const String base = BaseName();
    // Files left by earlier runs count too, and nothing here deletes any. With a limit of 3, a
    // file is opened while the folder holds 2 and refused once it holds 3.
    if (CountFiles() >= mFileLimit)
    {
        Trace::PrintError(L"[BT] Client info log folder %s holds %u files, no new log\r\n", (const _char*) mFolder,
                          mFileLimit);
        return _false;
    }
    if (!CreateNew(base))
    {
        Trace::PrintError(L"[BT] Open client info log %s failed\r\n", (const _char*) (base + L".info"));
        return _false;
    }
    // A file without its whole header is closed again, so records only ever follow a complete one.
    if (!WriteHeader())
    {
        Close();
        return _false;
    }
    Trace::Print(L"[BT] Open client info log %s\r\n", (const _char*) mFileName);
    return _true;
}

void ClientInfoLog::Close()
{
    mFile.Close();
    mFileName = L"";
    mWritten = 0;
}

String ClientInfoLog::BaseName() const
{
    String base;
    base.Format(L"%s\\%s-%s", (const _char*) mFolder, (const _char*) ProgramName(),
                (const _char*) System::GetTimeStamp(System::GetLocalTime()));
    return base;
}

_dword ClientInfoLog::CountFiles() const
{
    String pattern;
    // Matches what BaseName and CreateNew build, the numbered names included.
    pattern.Format(L"%s\\%s-*.info", (const _char*) mFolder, (const _char*) ProgramName());
    FileFinder finder;
    FileInfo info;
    _dword count = 0;
    for (_bool found = finder.FindFirst(pattern, info); found; found = finder.FindNext(info))
        count += info.IsFolder() ? 0 : 1;
    return count;
}

_bool ClientInfoLog::CreateNew(const String& base)
{
    // CREATE_NEW fails on an existing file, so an earlier log is never overwritten. The names
    // tried are base.info, then base-1.info up to base-9.info.
    for (_dword attempt = 0; attempt < _NAME_TRIES; attempt++)
    {
        String name(base);
        if (attempt > 0)
            name += StringFormatter::FormatString(L"-%u", attempt);
        name += L".info";
        if (mFile.Open(name, GENERIC_WRITE, FILE_SHARE_READ, CREATE_NEW))
        {
            mFileName = name;
            return _true;
        }
    }
    return _false;
}

_bool ClientInfoLog::WriteHeader()
{
    if (!mFile.Write(_MAGIC_NUMBER, sizeof(_MAGIC_NUMBER)))
    {
        Trace::Assert(L"written == sizeof(MAGIC_NUMBER)", TESSIK_WIDEN(__FILE__), __LINE__);
        return _false;
    }
    if (!mFile.Write(&_VERSION, sizeof(_VERSION)))
    {
        Trace::Assert(L"written == sizeof(VERSION)", TESSIK_WIDEN(__FILE__), __LINE__);
        return _false;
    }
    // The header counts towards the roll-over size: 4 bytes of magic number and 4 of version make
    // 8.
    mWritten = sizeof(_MAGIC_NUMBER) + sizeof(_VERSION);
    return _true;
}

void ClientInfoLog::WriteRecord(const ClientInfoLogRecord& record)
{
    const _byte* bytes = (const _byte*) &record;
    for (const RecordField& field : _RECORD_FIELDS)
    {
        if (!mFile.Write(bytes + field.mOffset, field.mSize))
        {
            Trace::Assert(field.mAssertion, TESSIK_WIDEN(__FILE__), __LINE__);
            return;
        }
        mWritten += field.mSize;
    }
}

_bool ClientInfoLog::TakeClientTurn(const Address& link, _dword now)
{
    // Unsigned subtraction keeps the interval right when the tick count wraps: from 0xFFFFFFF0 to
    // 0x10 is 32 ms. The clean-up runs here at most once per interval and keeps the list from
    // growing with every client ever seen.
    if (now - mLastForget >= _CLIENT_INTERVAL)
        ForgetQuietClients(now);
    const _qword key = AddressKey(link);
    Array<ClientTick>::Iterator found = mClientTicks.SearchAscending(key);
    if (!found.Valid())
    {
        mClientTicks.InsertAscending(ClientTick(key, now));
        return _true;
    }
    if (now - found->mObject2 < _CLIENT_INTERVAL)
        return _false;
    // Only an accepted report moves the tick; a refused one does not make the client wait longer.
    found->mObject2 = now;
    return _true;
}

void ClientInfoLog::ForgetQuietClients(_dword now)
{
    Array<ClientTick> recent;
    for (_dword index = 0; index < mClientTicks.Number(); index++)
    {
        // The same limit as in TakeClientTurn, so a client dropped here would have been let
        // through anyway. Appending in the old order keeps the list sorted for its search.
        if (now - mClientTicks[index].mObject2 < _CLIENT_INTERVAL)
            recent.Append(mClientTicks[index]);
    }
    mClientTicks = recent;
    mLastForget = now;
}

IClientInfoLog* CreateClientInfoLog()
{
    return new ClientInfoLog();
}

}
