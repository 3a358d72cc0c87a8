// Tessik::HTTPFetch: one attempt to fetch a task's file from a server and
// store it in the resource manager. An answer is stored only when it has
// status 200, a binary or image type, an announced length that the body
// matches (and the task's size when it names one) and, when the task names a
// checksum, that checksum; anything else leaves storage untouched and logs why.
// Runs on the server's worker.
#pragma once

#include "Common/TessikTypes.h"

namespace Tessik
{

class HTTPBody;
class HTTPConnection;
class HTTPTask;

class HTTPFetch
{
public:
    // 1 when the file was stored (the task's progress is then 1.0).
    static _bool Fetch(HTTPConnection& connection, HTTPTask& task);

private:
    // Each returns null on success, else the reason of the failure.
    static const _char* Request(HTTPConnection& connection, const HTTPTask& task, _dword& length);
    static const _char* Receive(HTTPConnection& connection, HTTPTask& task, _dword length, HTTPBody& body);
    static const _char* Store(HTTPTask& task, const HTTPBody& body);
};

}
