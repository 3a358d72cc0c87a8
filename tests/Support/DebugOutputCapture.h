// Test support: collects what the process writes to the debugger output while
// a capture is alive, the way an attached debugger would see it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class DebugOutputCapture
{
public:
    DebugOutputCapture();
    ~DebugOutputCapture();

    DebugOutputCapture(const DebugOutputCapture&) = delete;
    DebugOutputCapture& operator=(const DebugOutputCapture&) = delete;

    // Every text written since the capture began, in order.
    std::vector<std::wstring> Texts() const;
    // 1 when one of the texts equals text.
    bool Contains(const std::wstring& text) const;
    // 1 when one of the texts holds part somewhere.
    bool ContainsPart(const std::wstring& part) const;
};

// How many of the capture's texts equal text.
size_t CountOf(const DebugOutputCapture& capture, const std::wstring& text);
// How many of the capture's texts hold part somewhere.
size_t CountPartOf(const DebugOutputCapture& capture, const std::wstring& part);
