// QLClientHelper1::GameDataRequest: one game-data request, built in a heap
// buffer of its own that lives as long as the object: the four values, the
// payload's length and a copy of the payload, with context 0 until Time
// registers it. A length whose request would not fit in a message length,
// a missing payload or a failed allocation leave the request unbuilt.
#pragma once

#include "Common/TessikTypes.h"

#include "qlserver/clienthelper/DP/GameDataMessages.h"

namespace QLClientHelper1
{

class IClientHost;

class GameDataRequest
{
public:
    GameDataRequest(const _dword values[4], _dword length, const void* payload);
    ~GameDataRequest();

    GameDataRequest(const GameDataRequest&) = delete;
    GameDataRequest& operator=(const GameDataRequest&) = delete;

    _bool IsBuilt() const { return m_pBytes != _null; }
    // The whole request, header and payload.
    const _byte* Bytes() const { return m_pBytes; }
    _dword Size() const { return m_Size; }
    // Takes the framework's next request serial, registers a time-out entry
    // of type for the request and writes the serial into its context.
    void Time(IClientHost& framework, _dword type);

private:
    _byte* m_pBytes;
    _dword m_Size;
};

// The length a game-data answer must have: its fixed part and the payload it
// announces (the fixed part alone when it is shorter).
_dword GameDataAnswerLength(const void* data, _dword length);
// The fixed part of an answer of that length, its context replaced by the
// caller's context of its request when that is still pending (a request that
// timed out is answered all the same).
GameDataHead TakeGameDataAnswer(IClientHost& framework, const void* data);

}
