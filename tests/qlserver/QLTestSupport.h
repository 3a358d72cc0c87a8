// Test support of the lobby protocol tests: a log that keeps its lines, a
// buffer whose end is followed by a page that faults on any access, and the
// assertion reports a scope produced.
#pragma once

#include "../Common/DebugOutputCapture.h"
#include "Utils/IQLLog.h"

#include <string>
#include <vector>

// Keeps every formatted line, in order.
class RecordingLog : public QLFC::IQLLog
{
public:
    void LogError(const _char* format, ...) override;

    std::vector<std::wstring> mLines;
};

// Two pages, the second no-access: bytes placed with Place end exactly at the
// boundary, so reading one byte beyond them crashes the test.
class GuardedBuffer
{
public:
    GuardedBuffer();
    ~GuardedBuffer();

    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;

    // Copies the first length bytes of bytes (at most a page) so that they end
    // at the no-access page; returns where they start.
    const _byte* Place(const std::vector<_byte>& bytes, size_t length);
    // The first no-access byte.
    const _byte* End() const;

private:
    _byte* mPages;
};

// Records the engine's assertion reports while alive.
class AssertRecorder
{
public:
    // 1 when a report of the expression text was written.
    bool Reported(const std::wstring& expression) const;

private:
    DebugOutputCapture mCapture;
};
