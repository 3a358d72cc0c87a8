/*
 * Reduces log lines to a fixed form and counts them twice over: in totals for the whole run, which
 * Print shows, and in a set for the current input, which InputSignature joins with the result.
 * BeginInput must run between inputs, or the signature of one would carry lines of the one before.
 */
#include "tests/Fuzz/Engine/LineCounter.h"

#include <stdio.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace Fuzz
{

namespace
{

const size_t _MAX_LINE = 160;

// The line without what a reader quotes from its input: the text after the
// first ": " or "|" goes.
std::wstring Fixed(const std::wstring& line)
{
    // npos is the largest size_t, so the minimum is the earlier mark, or npos when neither occurs.
    const size_t quote = std::min(line.find(L": "), line.find(L'|'));
    return quote == std::wstring::npos ? line : line.substr(0, quote + 1);
}

// "bad length 1234 at 56\r\n" becomes "bad length # at #".
std::wstring Folded(const std::wstring& line)
{
    std::wstring folded;
    for (wchar_t unit : Fixed(line))
    {
        if (unit == L'\r' || unit == L'\n')
            unit = L' ';
        const bool digit = unit >= L'0' && unit <= L'9';
        if (digit && !folded.empty() && folded.back() == L'#')
            continue;
        folded += digit ? L'#' : unit;
    }
    // Line breaks have become spaces by now, so a line counts the same with or without its ending.
    while (!folded.empty() && folded.back() == L' ')
        folded.pop_back();
    return folded.substr(0, _MAX_LINE);
}

std::string Narrow(const std::wstring& text)
{
    std::string narrow;
    for (wchar_t unit : text)
        narrow += unit >= 32 && unit < 127 ? (char) unit : '?';
    return narrow;
}

template <typename Text>
void PrintCounts(const char* heading, const std::map<Text, unsigned int>& counts, std::string (*show)(const Text&))
{
    std::vector<std::pair<unsigned int, std::string>> rows;
    for (const auto& count : counts)
        rows.push_back(std::make_pair(count.second, show(count.first)));
    std::sort(rows.begin(), rows.end(), [](const std::pair<unsigned int, std::string>& a,
                                           const std::pair<unsigned int, std::string>& b) {
        // Equal counts fall back to the text, which keeps the order fixed.
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    printf("%s (%u):\n", heading, (unsigned int) rows.size());
    for (const auto& row : rows)
        printf("  %9u  %s\n", row.first, row.second.c_str());
}

std::string ShowLine(const std::wstring& line)
{
    return Narrow(line);
}

std::string ShowResult(const std::string& result)
{
    return result;
}

}

void LineCounter::CountLine(const std::wstring& line)
{
    const std::wstring folded = Folded(line);
    if (folded.empty())
        return;
    mLines[folded]++;
    mInputLines.insert(folded);
}

void LineCounter::CountResult(const std::string& result)
{
    mResults[result]++;
    mInputResult = result;
}

// The set is sorted and holds no duplicates, so neither the order of the lines nor their
// repetition changes the signature. A folded line has no line break, which makes it usable as the
// separator.
std::wstring LineCounter::InputSignature() const
{
    std::wstring signature(mInputResult.begin(), mInputResult.end());
    for (const std::wstring& line : mInputLines)
        signature += L"\n" + line;
    return signature;
}

void LineCounter::Print() const
{
    PrintCounts("results", mResults, ShowResult);
    PrintCounts("lines reached", mLines, ShowLine);
}

}
