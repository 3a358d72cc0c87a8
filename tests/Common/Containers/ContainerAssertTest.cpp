// The containers' failed preconditions reach the trace object's assertion
// report with the template's expression text, its file and line, and the
// container goes on.
#include "tests/Support/DebugOutputCapture.h"

#include "Common/Hash.h"
#include "Common/Link.h"
#include "Common/Pool.h"
#include "Common/Queue.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <string>

using namespace Tessik;

namespace
{

struct Case
{
    const char* name;
    void (*misuse)();
    const wchar_t* expression;
    const wchar_t* file;
};

const Case kCases[] = {
    {"queue dequeued when empty", [] { Queue<int> queue; queue.Dequeue(); }, L"mNumber > 0",
     L"tessik/include/Common/Queue.h"},
    {"link told to remove no node", [] { Link<int> link; link.Remove(_null); }, L"node != _null",
     L"tessik/include/Common/Link.h"},
    {"pool of no slots", [] { Pool<int> pool(0); }, L"size > 0", L"tessik/include/Common/Pool.h"},
    {"hash of no buckets", [] { Hash<_dword, int> hash(0); }, L"size > 0", L"tessik/include/Common/Hash.h"},
};

// The report's file line: the file (named from the repository's root, after
// whatever the build put in front of it), ":" and a line number.
bool HasFileAndLine(const std::wstring& report, const std::wstring& file)
{
    const size_t at = report.find(file + L":");
    if (at == std::wstring::npos || (at > 0 && report[at - 1] != L'/' && report[at - 1] != L'\n'))
        return false;
    const size_t digits = at + file.size() + 1;
    return digits < report.size() && std::iswdigit(report[digits]);
}

}

TEST(ContainerAssertTest, FailedPreconditionIsReportedWithItsTextFileAndLine)
{
    for (const Case& test : kCases)
    {
        SCOPED_TRACE(test.name);
        DebugOutputCapture capture;
        test.misuse();
        ASSERT_EQ(1u, capture.Texts().size());
        const std::wstring report = capture.Texts()[0];
        EXPECT_NE(std::wstring::npos, report.find(L"\r\nAssert Failed : " + std::wstring(test.expression) + L"\r\n"))
            << report;
        EXPECT_TRUE(HasFileAndLine(report, test.file)) << report;
    }
}
