/*
 * Wraps the WinINet calls for one GET at a time. Open fills in the host and folder and makes the
 * connect handle, SendRequest makes a request handle under it, and the query and read methods then
 * work on that request. They test mRequest first, so before a request, or after a failed or closed
 * one, they report no answer.
 */
#include "Source/Network/HTTP/HTTPConnection.h"
#include "Source/Network/HTTP/HTTPServerLocation.h"

#include <windows.h>
#include <wininet.h>

namespace Tessik
{

namespace
{

const _dword _HEADER_BUFFER_BYTES = 1024;
// A failed answer must never come back from the local cache on a retry.
const DWORD _REQUEST_FLAGS = INTERNET_FLAG_KEEP_CONNECTION | INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE;

}

HTTPConnection::HTTPConnection() : mConnect(_null), mRequest(_null)
{
}

HTTPConnection::~HTTPConnection()
{
    CloseRequest();
    if (mConnect != _null)
        ::InternetCloseHandle((HINTERNET) mConnect);
}

void HTTPConnection::Open(void* internet, StringPtr url)
{
    _word port = 80;
    HTTPServerLocation::Split(url, mHost, mFolder, port);
    mConnect = ::InternetConnectW((HINTERNET) internet, mHost, port, L"", L"", INTERNET_SERVICE_HTTP, 0, 0);
}

_bool HTTPConnection::SendRequest(StringPtr path)
{
    // With folder "data" and path "a%20b.bin" the object is "data/a%20b.bin"; without a folder it
    // is the path alone.
    String object(path);
    if (mFolder.Length() > 0)
        object = mFolder + L"/" + path;
    if (mConnect == _null)
        return _false;
    // SendRequest is about to overwrite mRequest, so the old handle must be closed here or it
    // would leak.
    CloseRequest();
    const _char* acceptTypes[] = { L"*/*", _null };
    mRequest = ::HttpOpenRequestW((HINTERNET) mConnect, L"GET", object, L"HTTP/1.1", L"", acceptTypes,
                                  _REQUEST_FLAGS, 0);
    if (mRequest == _null)
        return _false;
    if (!::HttpAddRequestHeadersW((HINTERNET) mRequest, L"Accept: */*\r\n", (DWORD) -1, HTTP_ADDREQ_FLAG_ADD) ||
        !::HttpSendRequestW((HINTERNET) mRequest, _null, 0, _null, 0))
    {
        // Leaves mRequest null, so a request that was not sent cannot be queried or read.
        CloseRequest();
        return _false;
    }
    return _true;
}

void HTTPConnection::CloseRequest()
{
    if (mRequest == _null)
        return;
    ::InternetCloseHandle((HINTERNET) mRequest);
    mRequest = _null;
}

_dword HTTPConnection::GetStatusCode()
{
    DWORD status = 0;
    DWORD size = sizeof(status);
    if (mRequest == _null ||
        !::HttpQueryInfoW((HINTERNET) mRequest, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size,
                          _null))
        return 0;
    return status;
}

int HTTPConnection::GetContentClass()
{
    String type;
    if (!QueryHeader(HTTP_QUERY_CONTENT_TYPE, type))
        return _CLASS_NONE;
    // The order decides when a type matches several words: "application/x-image" counts as
    // application, not as image.
    if (type.IndexOfNoCase(L"application") != (_dword) -1 || type.IndexOfNoCase(L"binary") != (_dword) -1)
        return _CLASS_APPLICATION;
    if (type.IndexOfNoCase(L"text") != (_dword) -1)
        return _CLASS_TEXT;
    if (type.IndexOfNoCase(L"image") != (_dword) -1)
        return _CLASS_IMAGE;
    return _CLASS_OTHER;
}

_dword HTTPConnection::GetContentLength()
{
    String text;
    if (!QueryHeader(HTTP_QUERY_CONTENT_LENGTH, text))
        return (_dword) -1;
    _qword length = 0;
    _dword index = 0;
    // The bound stops the loop before the 64-bit value can overflow. "4294967294" is accepted,
    // while "4294967295" is refused because it equals the -1 that means no length.
    for (; text[index] >= L'0' && text[index] <= L'9' && length <= 0xFFFFFFFEull; index++)
        length = length * 10 + (_dword) (text[index] - L'0');
    // Anything but plain digits that fit is no length at all.
    return (index > 0 && text[index] == 0 && length < 0xFFFFFFFFull) ? (_dword) length : (_dword) -1;
}

_bool HTTPConnection::Read(void* buffer, _dword size, _dword& read)
{
    DWORD count = 0;
    // A failed read therefore also leaves a count of 0; the return value alone tells it from the
    // end of the body.
    read = 0;
    if (mRequest == _null || !::InternetReadFile((HINTERNET) mRequest, buffer, size, &count))
        return _false;
    read = count;
    return _true;
}

_bool HTTPConnection::QueryHeader(_dword header, String& text)
{
    _char buffer[_HEADER_BUFFER_BYTES / sizeof(_char)] = {};
    // One character is held back, so the zeroed buffer stays terminated. A header that does not
    // fit makes the query fail and counts as absent.
    DWORD size = sizeof(buffer) - sizeof(_char);
    if (mRequest == _null || !::HttpQueryInfoW((HINTERNET) mRequest, header, buffer, &size, _null))
        return _false;
    text = buffer;
    return _true;
}

}
