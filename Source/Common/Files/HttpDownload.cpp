/*
 * Downloads a URL over plain HTTP with WinINet and leaves the unpacked body in a file.
 * DownloadFileWithin parses the address, lets Fetch open session, connection and request in turn
 * and copy the body, then hands the file to Compression for unpacking. A failing step ends the
 * chain with 0, and the file is deleted when copying or unpacking fails.
 */
#include <windows.h>
#include <wininet.h>

#include "Common/TraceLine.h"
#include "Source/Common/Files/Compression.h"
#include "Source/Common/Files/File.h"
#include "Source/Common/Files/FileSystem.h"

namespace Tessik
{

namespace
{

const _dword _BLOCK_SIZE = 4096;
const _word _DEFAULT_PORT = 80;
const _char* const _AGENT = L"Mozilla/4.0 (compatible; )";

// An open WinINet handle, closed when the holder ends.
class InternetHandle
{
public:
    explicit InternetHandle(HINTERNET handle) : mHandle(handle) {}
    ~InternetHandle()
    {
        if (mHandle != _null)
            ::InternetCloseHandle(mHandle);
    }
    // The holder keeps ownership; the conversion only lends the handle to WinINet calls and to the
    // null checks.
    operator HINTERNET() const { return mHandle; }

private:
    // A copy would close the same handle a second time.
    InternetHandle(const InternetHandle&) = delete;
    InternetHandle& operator=(const InternetHandle&) = delete;

    HINTERNET mHandle;
};

// The parts of "http://host[:port]/object", lower-cased.
struct HttpAddress
{
    String mHost;
    // Held without its leading slash; empty when the URL names only a host.
    String mObject;
    _word mPort;
};

// The port after the ":" of a host, 0 for anything but 1 ... 65535.
_word ParsePort(const _char* digits)
{
    _dword port = 0;
    // Stopping once port passes 65535 keeps the multiplication far from overflow. "8080" gives
    // 8080, "70000" exceeds the range and gives 0, and "80a" stops at the "a" and gives 0 as well.
    for (; *digits >= L'0' && *digits <= L'9' && port <= 65535; digits++)
        port = port * 10 + (_dword) (*digits - L'0');
    return (*digits == 0 && port <= 65535) ? (_word) port : 0;
}

_bool ParseAddress(StringPtr url, HttpAddress& address)
{
    String text(url);
    text.Lowercase();
    if (text.IndexOf(L"http://") == 0)
        text.Remove(0, 7);
    const _dword slash = text.IndexOf(L'/');
    address.mHost = text.SubString(0, slash);
    address.mObject = slash != (_dword) -1 ? text.SubString(slash + 1, (_dword) -1) : String();
    address.mPort = _DEFAULT_PORT;
    const _dword colon = address.mHost.IndexOf(L':');
    if (colon != (_dword) -1)
    {
        // The port has to be read first, because the next statement cuts it off the host.
        address.mPort = ParsePort((const _char*) address.mHost + colon + 1);
        address.mHost = address.mHost.SubString(0, colon);
    }
    return address.mHost.Length() > 0 && address.mPort != 0;
}

// Every wait of the handle ends after timeout ms.
void SetTimeouts(HINTERNET handle, _dword timeout)
{
    DWORD value = timeout;
    ::InternetSetOptionW(handle, INTERNET_OPTION_CONNECT_TIMEOUT, &value, sizeof(value));
    ::InternetSetOptionW(handle, INTERNET_OPTION_SEND_TIMEOUT, &value, sizeof(value));
    ::InternetSetOptionW(handle, INTERNET_OPTION_RECEIVE_TIMEOUT, &value, sizeof(value));
}

// Sends the GET request of address on session; the request handle, or null.
HINTERNET SendRequest(HINTERNET connection, const HttpAddress& address, _dword timeout)
{
    const _char* acceptTypes[] = { L"*/*", _null };
    HINTERNET request = ::HttpOpenRequestW(connection, L"GET", address.mObject, L"HTTP/1.1", _null, acceptTypes,
                                           INTERNET_FLAG_KEEP_CONNECTION, 0);
    if (request == _null)
        return _null;
    // Set before the request is sent, since sending already waits on the network.
    SetTimeouts(request, timeout);
    ::HttpAddRequestHeadersW(request, L"Accept: */*\r\n", (DWORD) -1, HTTP_ADDREQ_FLAG_ADD);
    // No InternetHandle holds the request yet, so a failed send has to close it here.
    if (!::HttpSendRequestW(request, _null, 0, _null, 0))
    {
        ::InternetCloseHandle(request);
        return _null;
    }
    return request;
}

_dword StatusOf(HINTERNET request)
{
    DWORD status = 0;
    DWORD size = sizeof(status);
    // The number flag makes WinINet store a DWORD instead of text. The 0 for a failed query lies
    // outside 200 to 299, so Fetch treats it like an error status.
    if (!::HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, _null))
        return 0;
    return status;
}

// Copies the body of request into file in blocks; 0 when a read or write fails.
_bool CopyBody(HINTERNET request, StringPtr file)
{
    File target;
    // An existing file is emptied on opening; other processes may read it while the blocks arrive.
    if (!target.Open(file, GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS))
        return _false;
    _byte block[_BLOCK_SIZE];
    for (;;)
    {
        DWORD read = 0;
        if (!::InternetReadFile(request, block, _BLOCK_SIZE, &read))
            return _false;
        // A successful read of no bytes marks the end of the body.
        if (read == 0)
            return _true;
        if (!target.Write(block, read))
            return _false;
    }
}

// Fetches the body of a 2xx answer for address into file; a partial file is
// deleted again.
_bool Fetch(const HttpAddress& address, StringPtr file, _dword timeout)
{
    // The three holders are declared from parent to child, so their destructors close the request
    // first and the session last, on every return path.
    InternetHandle session(::InternetOpenW(_AGENT, INTERNET_OPEN_TYPE_PRECONFIG, _null, _null, 0));
    if (session == _null)
        return _false;
    SetTimeouts(session, timeout);
    InternetHandle connection(
        ::InternetConnectW(session, address.mHost, address.mPort, L"", L"", INTERNET_SERVICE_HTTP, 0, 0));
    if (connection == _null)
        return _false;
    InternetHandle request(SendRequest(connection, address, timeout));
    if (request == _null)
        return _false;
    // Checked before CopyBody opens the file, so an error page is not stored and an existing file
    // keeps its content.
    const _dword status = StatusOf(request);
    if (status < 200 || status > 299)
    {
        TracePrintError(L"[KL] DownloadFile : HTTP status %u for %s\r\n", status, (const _char*) address.mObject);
        return _false;
    }
    if (CopyBody(request, file))
        return _true;
    FileSystem::Delete(file);
    return _false;
}

}

_bool FileSystem::DownloadFile(StringPtr url, StringPtr file)
{
    return DownloadFileWithin(url, file, _DOWNLOAD_TIMEOUT);
}

_bool FileSystem::DownloadFileWithin(StringPtr url, StringPtr file, _dword timeout)
{
    HttpAddress address;
    if (!ParseAddress(url, address))
    {
        TracePrintError(L"[KL] DownloadFile : not an HTTP address : %s\r\n", (const _char*) url);
        return _false;
    }
    // Fails before Fetch touches the file when no connection to the network can be made.
    if (::InternetAttemptConnect(0) != ERROR_SUCCESS)
        return _false;
    if (!Fetch(address, file, timeout))
        return _false;
    if (Compression::DecompressFile(file))
        return _true;
    // A file still packed must not pass for the download.
    FileSystem::Delete(file);
    return _false;
}

}
