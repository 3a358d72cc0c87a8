#include "Protocol/QLIPFrames.h"

namespace QLFC
{
namespace QLIP
{

namespace
{

// 1 when the frame's length is the expected one; else the error line naming
// both, and 0. Lengths are compared in 64 bits, so an expected length that a
// sender's count pushes past 32 bits never matches.
_bool IsExpectedLength(IQLLog& log, const _char* operation, _qword expected, _dword actual)
{
    if (expected == actual)
        return _true;
    log.LogError(L"%s, Bufferlen error, Expected Len:%I64u, Actual Len:%u", operation, expected, actual);
    return _false;
}

// 1 when the frame holds at least its fixed fields; else the error line.
_bool HoldsFixedFields(IQLLog& log, const _char* operation, _dword minimum, _dword actual)
{
    return actual >= minimum || IsExpectedLength(log, operation, minimum, actual);
}

// A frame of fixed size: it must hold all its fields.
template <typename Frame>
const Frame* ReadFixed(const _byte* frame, _dword length, IQLLog& log, const _char* operation)
{
    if (!HoldsFixedFields(log, operation, sizeof(Frame), length))
        return _null;
    return reinterpret_cast<const Frame*>(frame);
}

// A wrapper frame: overhead bytes around the payload length it declares.
template <typename Frame>
const Frame* ReadWrapped(const _byte* frame, _dword length, IQLLog& log, const _char* operation, _dword overhead)
{
    if (!HoldsFixedFields(log, operation, overhead, length))
        return _null;
    const Frame* wrapper = reinterpret_cast<const Frame*>(frame);
    if (!IsExpectedLength(log, operation, (_qword) wrapper->m_Length + overhead, length))
        return _null;
    return wrapper;
}

// The SyncProxyReq's array must lie inside the frame whatever its offset says.
_bool HoldsServers(IQLLog& log, const QLIPSyncProxyReq* frame, _dword length)
{
    const _byte* end = reinterpret_cast<const _byte*>(frame) + length;
    if (Utils::HasArrayOffset(&frame->m_Servers) && frame->m_Servers.Validate(end) >= 0)
        return _true;
    const _qword needed = offsetof(QLIPSyncProxyReq, m_Servers) + (_qword) frame->m_Servers.mOffset +
                          (_qword) frame->m_Servers.mNumber * sizeof(QLUID);
    IsExpectedLength(log, L"ProcessQLIPSyncProxyReq", needed, length);
    return _false;
}

}

const QLIPHeader* ReadQLIPHeader(const _byte* frame, _dword length)
{
    return length >= QLIP_HEADER_SIZE ? reinterpret_cast<const QLIPHeader*>(frame) : _null;
}

const QLIPConnectReq* ReadConnectReq(const _byte* frame, _dword length, IQLLog& log)
{
    return ReadFixed<QLIPConnectReq>(frame, length, log, L"ProcessQLIPConnectReq");
}

const QLIPConnectRes* ReadConnectRes(const _byte* frame, _dword length, IQLLog& log)
{
    return ReadFixed<QLIPConnectRes>(frame, length, log, L"ProcessQLIPConnectRes");
}

const QLIPWrapperReq* ReadWrapperReq(const _byte* frame, _dword length, IQLLog& log)
{
    return ReadWrapped<QLIPWrapperReq>(frame, length, log, L"ProcessQLIPWrapperReq", QLIP_WRAPPER_OVERHEAD);
}

const QLIPProxyWrapperReq* ReadProxyWrapperReq(const _byte* frame, _dword length, IQLLog& log)
{
    return ReadWrapped<QLIPProxyWrapperReq>(frame, length, log, L"ProcessQLIPProxyWrapperReq",
                                            QLIP_PROXY_WRAPPER_OVERHEAD);
}

const QLIPSyncProxyReq* ReadSyncProxyReq(const _byte* frame, _dword length, IQLLog& log)
{
    const _char* operation = L"ProcessQLIPSyncProxyReq";
    if (!HoldsFixedFields(log, operation, QLIP_SYNC_PROXY_OVERHEAD, length))
        return _null;
    const QLIPSyncProxyReq* sync = reinterpret_cast<const QLIPSyncProxyReq*>(frame);
    const _qword expected = (_qword) sync->m_Servers.mNumber * sizeof(QLUID) + QLIP_SYNC_PROXY_OVERHEAD;
    if (!IsExpectedLength(log, operation, expected, length) || !HoldsServers(log, sync, length))
        return _null;
    return sync;
}

}
}
