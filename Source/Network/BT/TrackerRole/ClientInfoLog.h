// Tessik::ClientInfoLog: the log file behind IClientInfoLog (see there).
#pragma once

#include "Common/Array.h"
#include "Common/Pair.h"
#include "Source/Common/Files/File.h"
#include "Source/Network/BT/TrackerRole/IClientInfoLog.h"

namespace Tessik
{

class ClientInfoLog : public IClientInfoLog
{
public:
    ClientInfoLog();

    _bool Enable(_bool on) override;
    _bool IsEnabled() override;
    void Write(const BTClientInfoMessage& report, const Address& link) override;
    void SetFolder(StringPtr folder) override;
    StringPtr GetFileName() override;
    void SetRollOverSize(_dword bytes) override;
    void SetFileLimit(_dword files) override;

private:
    // {client address as a number, tick of its last record}, by address.
    typedef Pair<_qword, _dword> ClientTick;

    // Opens a new file and writes its header; 0 when none could be opened.
    _bool Open();
    void Close();
    // "<executable name>-<local time>" in the folder, without an extension.
    String BaseName() const;
    // Log files of this program in the folder.
    _dword CountFiles() const;
    // Creates the first free name of base; 0 when none could be created.
    _bool CreateNew(const String& base);
    _bool WriteHeader();
    void WriteRecord(const ClientInfoLogRecord& record);
    // 1 when link may have a record now; notes the time when it may.
    _bool TakeClientTurn(const Address& link, _dword now);
    // Drops the clients whose last record is older than the interval.
    void ForgetQuietClients(_dword now);

    _bool mEnabled;
    File mFile;
    String mFileName;
    _dword mWritten;
    String mFolder;
    _dword mRollOverSize;
    _dword mFileLimit;
    Array<ClientTick> mClientTicks;
    _dword mLastForget;
};

}
