/*
 * Bridges the service client tests and the fuzz targets: logged lines are counted, sample answers
 * copied into the corpus, and inputs named by their first byte.
 */
#include "tests/Fuzz/Services/ServiceInputs.h"

void Fuzz::CountLines(const RecordingLinkLog& log)
{
    for (const std::wstring& line : log.mLines)
        CountLine(line.c_str());
}

void Fuzz::AppendSamples(const std::vector<AnswerSample>& samples, std::vector<Bytes>& corpus)
{
    for (const AnswerSample& sample : samples)
        corpus.push_back(Bytes(sample.mMessage.mBytes.begin(), sample.mMessage.mBytes.end()));
}

std::string Fuzz::OperationLabel(const _byte* data, _dword length, _byte last)
{
    if (length == 0)
        return "empty";
    // With last at 18, a first byte of 200 gives "operation 18".
    return "operation " + std::to_string(data[0] < last ? data[0] : last);
}
