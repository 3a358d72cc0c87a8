// Test support of the lobby protocol tests: a log that keeps its lines, a
// buffer whose end is followed by a page that faults on any access, and the
// assertion reports a scope produced.
#pragma once

#include "Utils/IQLLog.h"
#include "tests/Support/DebugOutputCapture.h"

#include <stdarg.h>

#include <string>
#include <vector>

// Keeps every formatted line, in order, with its level: 'T' tagged (the tag
// in mTags), 'W' warning, 'I' info, 'C' code ("<code> <text>"), 'N' notice,
// 'E' error.
class RecordingLog : public QLFC::IQLLog
{
public:
    void SetPrefix(const _char* prefix) override { mPrefix = prefix; }
    void LogTagged(_dword tag, const _char* format, ...) override;
    void LogWarning(const _char* format, ...) override;
    void LogInfo(const _char* format, ...) override;
    void LogCode(int code, const _char* text) override;
    void LogNotice(const _char* format, ...) override;
    void LogError(const _char* format, ...) override;

    // 1 when a line of the level equals line.
    bool Has(wchar_t level, const std::wstring& line) const;
    // The lines of the level that begin with start.
    size_t Count(wchar_t level, const std::wstring& start) const;

    std::wstring mPrefix;
    std::vector<std::wstring> mLines;
    std::vector<wchar_t> mLevels;
    std::vector<_dword> mTags;

private:
    void Add(wchar_t level, _dword tag, const _char* format, va_list arguments);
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
