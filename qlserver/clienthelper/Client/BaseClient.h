// QLClientHelper1::BaseClient: what every lobby service client shares. It
// holds the user's callbacks, the framework (as the face that it hands its
// clients, IClientHost), the index-server link through which every request is
// relayed, the log, the result messages, its current server and a send buffer
// that only grows; it addresses requests (to its current server, to a server
// type, or to the lobby server of an account number) and writes the send,
// receive and error lines of its protocol. Clients derive from it virtually;
// TransByServerType is the base of the clients that no single server serves.
// Everything runs on the thread that pumps the framework; the send helpers
// share process-wide text buffers.
#pragma once

#include "Common/TessikTypes.h"
#include "Protocol/QLUID.h"
#include "Utils/ILog.h"

#include "qlserver/clienthelper/ErrorMsg/IErrorMsg.h"
#include "qlserver/clienthelper/Faces/IClientUI.h"
#include "qlserver/clienthelper/IS/IIPC_Client.h"
#include "qlserver/clienthelper/IS/IPCRecords.h"
#include "qlserver/clienthelper/Service/MessageLength.h"

#include <stdarg.h>

namespace QLClientHelper1
{

class IClientHost;

class BaseClient
{
public:
    enum
    {
        _TEXT_SIZE = 1024,
        _INITIAL_SEND_BUFFER = 1024,
    };

    // Takes a reference to the process-wide result messages.
    BaseClient();
    // Frees the send buffer and gives the reference back.
    virtual ~BaseClient();

    BaseClient(const BaseClient&) = delete;
    BaseClient& operator=(const BaseClient&) = delete;

    // Tests only: a hook told of every client as its construction begins
    // (created 1) and as its destruction ends (created 0), when the derived
    // parts do not exist; null (the default) tells nobody.
    typedef void (*LifetimeHook)(BaseClient* client, _bool created);
    static void SetLifetimeHook(LifetimeHook hook) { s_LifetimeHook = hook; }

    // The client's protocol type and version and its server type bit.
    virtual _dword GetProtoType() = 0;
    virtual _dword GetProtoVersion() = 0;
    virtual _dword GetServerType() = 0;
    // Servers came up (1) or went down (0); the index-server login's outcome.
    // Nothing by default.
    virtual void OnServerStatusChanged(_dword kind, const ServerRecord* record);
    virtual void OnConnectISResult(_bool ok, const QLFC::QLUID* server);
    // The server that requests to "the current server" go to; logged.
    virtual void SetCurrentServer(const QLFC::QLUID* server);
    // To any server of a type (the index server picks one), with the send
    // line; 0 with an error line when the type has no usable server, though
    // the request is relayed all the same.
    virtual _bool SendDataToServer(_dword serverType, const void* data, _dword length, const _char* format, ...);
    // To the lobby server that serves an account number, with or without the
    // send line; 0 with an error line when there is none.
    virtual _bool SendDataToServerByID(_dword number, const void* data, _dword length, const _char* format, ...);
    virtual _bool SendDataByServerID(_dword number, const void* data, _dword length);
    // Relays: by server type (route flag 3) or to one server (route flag 0);
    // the link's send result.
    virtual _bool SendDataByServerType(_dword serverType, const void* data, _dword length);
    virtual _bool SendData(const QLFC::QLUID* target, const void* data, _dword length);
    // One received message of the client's protocol.
    virtual void OnReceive(const QLFC::QLUID* sender, const void* data, _dword length) = 0;

    // Wiring by the framework: the link and the framework's face to its
    // clients, the callbacks, the log (may be null: nothing is written).
    void Attach(IIPC_Client* link, IClientHost* framework);
    void SetUI(IClientUI* ui) { m_pUI = ui; }
    void SetLog(QLFC::Utils::ILog* log) { m_pLog = log; }
    const QLFC::QLUID& GetCurrentServer() const { return m_CurrentServer; }
    void ClearCurrentServer() { m_CurrentServer = QLFC::QLUID(); }

protected:
    // The send buffer, grown to at least size bytes (its old bytes go).
    _byte* GetSendBuffer(_dword size);
    // Writes the send line with the formatted text, then SendData to target.
    _bool SendWithLog(const QLFC::QLUID* target, const void* data, _dword length, const _char* format, ...);
    // SendWithLog to the current server.
    _bool SendPacket(const void* data, _dword length, const _char* format, ...);
    // "[<protocol>] ERROR ..." and "[<protocol>] INFO ...".
    void LogError(const _char* format, ...);
    void LogInfo(const _char* format, ...);
    // The receive line of an answer with its result, and of one without.
    void LogRecv(_dword result, const QLFC::QLUID* sender, const _char* format, ...);
    void LogRecvNoResult(const QLFC::QLUID* sender, const _char* format, ...);
    // The receive dispatch's checks: 1 when the received length equals the
    // expected one, else the "Length Should be" line (0); the line of an
    // operation the client does not know.
    _bool CheckLength(_dword expected, _dword received, const _char* function, const _char* packet);
    // The same for a length measured in 64 bits: one that no 32-bit length
    // reaches is shown as the largest, and never matches.
    _bool CheckMessageLength(const MessageLength& expected, _dword received);
    // Both steps for a client whose length table measure gives every
    // received op its length (0 in m_Handler for an op it does not know):
    // 1 when data (length >= 1) is a known op of the right length, else the
    // line of the unknown op or of the length (0).
    _bool AcceptMessage(const _byte* data, _dword length, MessageLength (*measure)(const _byte*, _dword));
    void LogUnknownOperation(_dword operation);
    // The name of the client's protocol in its lines.
    const _char* ProtoName();
    // The result-message text of a result code (empty without the service).
    Tessik::String ResultText(_dword result);

    IClientUI* m_pUI;
    IClientHost* m_pFramework;
    QLFC::QLUID m_CurrentServer;
    IIPC_Client* m_pLink;

private:
    // Formats into buffer (1024 characters, cut to 1023) and makes it
    // printable (TraceText); 0 for a null format, which the formatter reports.
    static _bool FormatText(_char* buffer, const _char* format, va_list arguments);
    _bool SendWithLogV(const QLFC::QLUID* target, const void* data, _dword length, const _char* format,
                       va_list arguments);
    void WriteSendLine(const _char* serverTypeName, _dword id, const _char* text);

    _dword m_SendBufferSize;
    QLFC::Utils::ILog* m_pLog;
    _char m_Text[_TEXT_SIZE];
    _byte* m_pSendBuffer;
    ClientHelpClass::IErrorMsg* m_pErrorMsg;
    static LifetimeHook s_LifetimeHook;
};

// The base of the clients that are not bound to one server: they keep no
// current server and send every request by their own server type.
class TransByServerType : public BaseClient
{
public:
    // Clears the current server instead.
    void SetCurrentServer(const QLFC::QLUID* server) override;
    // Ignores target: by the client's own server type.
    _bool SendData(const QLFC::QLUID* target, const void* data, _dword length) override;
};

}
