/*
 * Fetches one task's file in three steps: Request checks the answer's headers, Receive gathers the
 * body in memory and Store moves it into resource storage. Each step returns null on success or
 * the text of its failure, and runs only while no earlier step has failed. Storage is therefore
 * not touched until the whole body has arrived.
 */
#include "Source/Network/HTTP/HTTPFetch.h"
#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/System/Singletons.h"
#include "Source/Network/HTTP/HTTPBody.h"
#include "Source/Network/HTTP/HTTPConnection.h"
#include "Source/Network/HTTP/HTTPRequestName.h"
#include "Source/Network/HTTP/HTTPTask.h"
#include "Source/Storage/Faces/IDataStream.h"
#include "Source/Storage/Faces/IResourceManager.h"

namespace Tessik
{

namespace
{

const _dword _STATUS_OK = 200;
// Progress while the body arrives stays below this until the file is stored.
const float _RECEIVING_PROGRESS_LIMIT = 0.99f;

}

_bool HTTPFetch::Fetch(HTTPConnection& connection, HTTPTask& task)
{
    HTTPBody body;
    _dword length = 0;
    const _char* failure = Request(connection, task, length);
    if (failure == _null)
        failure = Receive(connection, task, length, body);
    // Runs after success and failure alike; the body is already in memory, so Store needs no open
    // request.
    connection.CloseRequest();
    if (failure == _null)
        failure = Store(task, body);
    if (failure == _null)
        return _true;
    task.SetProgress(0.0f);
    Trace::PrintError(L"[HTTP] Download of %s from %s failed : %s\r\n", (const _char*) task.GetName(),
                      (const _char*) connection.GetHost(), failure);
    return _false;
}

const _char* HTTPFetch::Request(HTTPConnection& connection, const HTTPTask& task, _dword& length)
{
    if (!connection.SendRequest(HTTPRequestName::Encode(task.GetName())))
        return L"no answer";
    if (connection.GetStatusCode() != _STATUS_OK)
        return L"status is not 200";
    // Text answers are refused, so an HTML page sent with status 200 is not stored as the file.
    const int type = connection.GetContentClass();
    if (type != HTTPConnection::_CLASS_APPLICATION && type != HTTPConnection::_CLASS_IMAGE)
        return L"not a file type";
    length = connection.GetContentLength();
    // Receive needs the length to tell a complete body from one cut short, so an answer without it
    // is refused.
    if (length == (_dword) -1)
        return L"no length announced";
    if (task.GetSize() != (_dword) -1 && length != task.GetSize())
        return L"announced length is not the file's size";
    return _null;
}

const _char* HTTPFetch::Receive(HTTPConnection& connection, HTTPTask& task, _dword length, HTTPBody& body)
{
    for (;;)
    {
        const int read = body.ReadBlock(connection);
        if (read == HTTPBody::_READ_FAILED)
            return L"read failed";
        if (read == 0)
            break;
        // Checked after each block, so at most one block beyond the announced length is held in
        // memory.
        if (body.GetSize() > length)
            return L"more data than announced";
        const float progress = length > 0 ? (float) body.GetSize() / (float) length : 0.0f;
        // With 8192 bytes announced, 4096 received give 0.5, and all 8192 give 0.99 rather than 1.
        task.SetProgress(progress < _RECEIVING_PROGRESS_LIMIT ? progress : _RECEIVING_PROGRESS_LIMIT);
    }
    return body.GetSize() == length ? _null : L"body cut short";
}

const _char* HTTPFetch::Store(HTTPTask& task, const HTTPBody& body)
{
    IResourceManager* resourcemanager = GetResourceManagerSingleton();
    TESSIK_ASSERT( resourcemanager != _null );
    if (resourcemanager == _null)
        return L"no resource manager";
    const MD5Code& checksum = task.GetChecksum();
    IDataStream* stream = resourcemanager->CreateMemoryStream(task.GetStorageName(), body.GetSize(), &checksum);
    TESSIK_ASSERT( stream != _null );
    if (stream == _null)
        return L"no stream";
    const _char* failure = _null;
    // The chain stops at the first failure, so the stream is saved only after it was fully written
    // and any given checksum matched.
    if (!body.WriteTo(stream))
        failure = L"stream write failed";
    else if (checksum != MD5Code() && !stream->CheckChecksum(&checksum, _true, _null))
        failure = L"checksum differs";
    else if (!resourcemanager->SaveResourceStream(task.GetStorageName(), stream, _null))
        failure = L"storage refused it";
    // Every path that got a stream comes through here, so a refused one is closed too. Progress
    // becomes 1 only afterwards, when the file can be found in storage.
    resourcemanager->CloseResource(stream);
    if (failure == _null)
        task.SetProgress(1.0f);
    return failure;
}

}
