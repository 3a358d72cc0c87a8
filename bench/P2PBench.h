// The peer-to-peer benchmark: one program in several roles. The driver hosts
// the tracker role, builds the sources' pack, starts copies of itself as
// sources (one seeder, the others peers that hold the files) and as the
// client, and measures the engine's own one-connection bulk rate beside them.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Hashing/MD5.h"
#include "Source/Network/Sockets/Address.h"

#include <windows.h>

#include <string>
#include <vector>

namespace Tessik
{
class BTSession;
class INetworkManager;
}

namespace P2PBench
{

const wchar_t _PRODUCT[] = L"product";
const wchar_t _PACK_NAME[] = L"vkgamemain";
const _dword _TRACKER_SESSION = 10;
const DWORD _PATIENCE_MS = 300000;  // bound of every wait for another process

// One file of a data set: its resource name, size and named checksum.
struct FileEntry
{
    std::wstring mName;
    _dword mSize = 0;
    Tessik::MD5Code mHash;
};

// The data sets: "big" is one file of 64 MiB, "small" 1,000 files of 64 KiB,
// "mixed" 32 files of 1 MiB and one of 32 MiB.
const char* const _SETS[] = { "big", "small", "mixed" };
std::vector<FileEntry> DataSet(const std::string& name);
// Writes every file of both data sets into a new pack at path; false when
// the pack cannot be written.
bool BuildSourcePack(const std::wstring& path);
// The files' list as the sources and the client read it: one line each.
bool WriteFileList(const std::wstring& path, const std::vector<FileEntry>& files);
std::vector<FileEntry> ReadFileList(const std::wstring& path);

// A copy of this program in a role, its standard input and output piped to
// the driver; closing the input asks it to stop.
struct Child
{
    PROCESS_INFORMATION mProcess = {};
    HANDLE mInput = nullptr;
    HANDLE mOutput = nullptr;
    std::string mPending;  // output read but not yet taken as lines
};

bool StartChild(const std::wstring& arguments, Child& child);
// The next line the child printed that starts with a lower-case word (the
// engine's own trace lines are passed over), without its end; false when
// the child ended or the patience ran out first.
bool ReadLine(Child& child, std::string& line);
// Closes the child's input and waits for it to end (killing it after the
// patience).
// When last is given, the one line the child prints as it stops goes there.
void StopChild(Child& child, std::string* last = nullptr);

// A loopback port that the system chose and that is free for TCP and UDP.
_word FreePort();
Tessik::Address Loopback(_word type, _word port);
_word TransportType(const std::string& name);
// The folder of this run's files, ending in a backslash.
std::wstring WorkFolder();

// The roles; each returns the process exit code.
int RunSource(int argc, wchar_t** argv);
int RunClient(int argc, wchar_t** argv);
int RunBulkReceiver(int argc, wchar_t** argv);

// A process's completed network calls and their bytes, both transports.
struct Traffic
{
    double mSends = 0;
    double mSendBytes = 0;
    double mReceives = 0;
    double mReceiveBytes = 0;
    double mTCPReceiveBytes = 0;
};

// "traffic SENDS SENDBYTES RECEIVES RECEIVEBYTES TCPRECEIVEBYTES" of the
// network's counters.
std::string TrafficLine(Tessik::INetworkManager& network);
bool ParseTraffic(const std::string& line, Traffic& traffic);
// 1 when the session has peer links and none of them was asked for
// anything (under the network lock).
bool NothingAsked(Tessik::BTSession& session);
// The calls per MiB of the data set and the bytes per call of one side.
void PrintTraffic(const std::string& run, const char* side, const Traffic& traffic, double bytes);

// Where a file's place among the client's active tasks goes: for each stage
// a running download passes through, the seconds all tasks spent in it
// together (the count of tasks in the stage summed over time), so that over
// the files of a run it is the mean time one file holds its place there.
struct Places
{
    enum
    {
        _FINDING,    // its tracker request and has-file questions out, no link holds it yet
        _QUEUED,     // a link holds it, no chunk asked yet
        _REQUESTED,  // a chunk asked, no byte in yet
        _ARRIVING,   // bytes arriving
        _CHECKING,   // every byte in, its check queued or running
        _CHECKED,    // checked, not yet taken by an update
        _STORING,    // its store queued or running
        _STORED,     // stored, not yet taken by an update
        _STAGES,
    };
    double mSeconds[_STAGES] = {};
};

// Adds seconds for every active download of the session to its stage
// (under the network lock).
void SamplePlaces(Tessik::BTSession& session, double seconds, Places& places);
// "places S0 S1 ..." of the stages' seconds, and its reading.
std::string PlacesLine(const Places& places);
bool ParsePlaces(const std::string& line, Places& places);
// The milliseconds one of files files held its place in each stage, and in
// all of them.
void PrintPlaces(const std::string& run, const Places& places, double files);

// The engine's one-connection bulk rate over transport, in MB/s, between
// this process and a receiver child; 0 when it could not be measured.
double MeasureBulkRate(const std::string& transport);

}
