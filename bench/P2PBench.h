// The peer-to-peer benchmark: one program in several roles. A driver hosts
// the tracker role, builds the sources' pack, starts copies of itself as
// sources (one seeder, the others peers that hold the files) and as the
// client; the speed driver measures the engine's own one-connection bulk
// rate beside them, the scale driver downloads of many small files.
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
// A client in which nothing moved (no file stored, no file data accepted)
// for this long stops and reports how far it came.
const DWORD _STALL_MS = 30000;

// One file of a data set: its resource name, size and named checksum.
struct FileEntry
{
    std::wstring mName;
    _dword mSize = 0;
    Tessik::MD5Code mHash;
};

// The data sets of the speed runs: "big" is one file of 64 MiB, "small"
// 1,000 files of 64 KiB, "mixed" 32 files of 1 MiB and one of 32 MiB; those
// of the scale runs: "many4k" 30,000 files of 4 KiB, "many16k" 30,000 files
// of 16 KiB.
const char* const _SETS[] = { "big", "small", "mixed" };
const char* const _MANY_SETS[] = { "many4k", "many16k" };
std::vector<FileEntry> DataSet(const std::string& name);
// Writes every file of the sets into a new pack at path and each set's list
// into the work folder; false when the pack cannot be written.
bool BuildSourcePack(const std::wstring& path, const std::vector<std::string>& sets);
// The files' list as the sources and the client read it: one line each.
bool WriteFileList(const std::wstring& path, const std::vector<FileEntry>& files);
std::vector<FileEntry> ReadFileList(const std::wstring& path);
// The path of a set's list in the work folder.
std::wstring ListPath(const std::string& set);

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

std::wstring Wide(const std::string& text);
// Without P2PBENCH_ONLY every run is measured; with it only the runs whose
// name (as "tcpbig1" or "many4k") it contains.
bool Selected(const std::string& name);

// The roles; each returns the process exit code.
int RunSource(int argc, wchar_t** argv);
int RunClient(int argc, wchar_t** argv);
int RunBulkReceiver(int argc, wchar_t** argv);
int RunScaleDriver();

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

// One swarm as its client and sources reported it. A client that did not
// finish reports how far it came: stalled when nothing moved (no file
// stored, no file data accepted) for the stall bound, otherwise unfinished
// when its patience ran out.
struct SwarmResult
{
    bool mFinished = false;
    bool mStalled = false;
    double mSeconds = 0;         // from the first download call to the last file stored (or the stop)
    double mStored = 0;          // files stored
    double mRate = 0;            // MB/s
    double mPeakWorkingSet = 0;  // bytes, mapped pack pages included
    double mPeakPrivate = 0;     // bytes of private memory, the largest sampled
    double mBytes = 0;
    double mIdleSeconds = 0;     // the client's links had nothing asked
    double mTransferSeconds = 0; // until every byte was in (before the check and store)
    Traffic mClient;
    Traffic mSources;            // every source's together
    Places mPlaces;              // the client's running tasks by stage
    double mFiles = 0;
};

// The tracker role in this process, on a loopback port for TCP and UDP
// alike; it knows every file of the sets, which every source shares.
bool HostTracker(const std::vector<std::string>& sets);
// One swarm over transport: the seeder, sources - 1 peers and a client that
// downloads every file of the list of set; true when the client finished.
bool RunSwarm(const std::string& transport, const std::string& set, int sources, SwarmResult& result);

// The engine's one-connection bulk rate over transport, in MB/s, between
// this process and a receiver child; 0 when it could not be measured.
double MeasureBulkRate(const std::string& transport);

}
