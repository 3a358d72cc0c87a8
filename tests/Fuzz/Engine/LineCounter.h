// Which of a reader's lines and results the inputs reached, and how often.
// A line is counted without what it quotes from the input (after the first
// ": " or "|") and with its digits folded to '#', so one error line counts as
// one whatever the input held.
#pragma once

#include <map>
#include <set>
#include <string>

namespace Fuzz
{

class LineCounter
{
public:
    // Starts the lines of the next input.
    void BeginInput()
    {
        mInputLines.clear();
        mInputResult.clear();
    }
    void CountLine(const std::wstring& line);
    void CountResult(const std::string& result);
    // The result and the distinct lines of the current input as one text: an
    // input whose text no earlier input had is kept for further mutation.
    std::wstring InputSignature() const;

    // The counts, most frequent first, under a heading each.
    void Print() const;

private:
    std::map<std::wstring, unsigned int> mLines;
    std::map<std::string, unsigned int> mResults;
    std::set<std::wstring> mInputLines;
    std::string mInputResult;
};

}
