// Tessik::HTTPConnection: one file server reached over WinINet, holding its
// connect handle and the request handle of the current GET. Used by one
// thread at a time (the server's worker).
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"

namespace Tessik
{

class HTTPConnection
{
public:
    // Content classes of an answer.
    enum
    {
        _CLASS_NONE        = -1,
        _CLASS_OTHER       = 0,
        _CLASS_APPLICATION = 1,
        _CLASS_TEXT        = 2,
        _CLASS_IMAGE       = 3,
    };

    HTTPConnection();
    // Closes the request and connect handles.
    ~HTTPConnection();

    HTTPConnection(const HTTPConnection&) = delete;
    HTTPConnection& operator=(const HTTPConnection&) = delete;

    // Splits url into host, port (80 unless a ":" gives one) and folder and
    // opens the connect handle on internet; a failed connect leaves every
    // later request failing.
    void Open(void* internet, StringPtr url);
    // Sends a GET of the folder (when there is one), "/" and path, which must
    // already be percent-encoded; closes the previous request first. 1 when
    // the request was sent.
    _bool SendRequest(StringPtr path);
    // Closes the current request handle, if any.
    void CloseRequest();

    // The answer's status code, 0 without an answer.
    _dword GetStatusCode();
    // One of the content classes above, by the answer's Content-Type.
    int GetContentClass();
    // The announced length in bytes, -1 without one.
    _dword GetContentLength();
    // Reads up to size bytes of the body into buffer; read gets the count (0 at
    // the end). 0 when the read failed.
    _bool Read(void* buffer, _dword size, _dword& read);

    const String& GetHost() const { return mHost; }
    const String& GetFolder() const { return mFolder; }

private:
    // The text of header (an HTTP_QUERY_ value); 0 when the answer has none.
    _bool QueryHeader(_dword header, String& text);

    String mHost;
    String mFolder;
    void* mConnect;
    void* mRequest;
};

}
