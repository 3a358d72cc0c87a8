// Loading a large text manifest: the same 16,000 lines as UTF-16 (with its
// mark) and as ANSI text, each loaded whole by the resource manager. Both
// encodings must load in time linear in the text, so UTF-16 may cost at most
// twice the ANSI time (its text is twice the bytes).
#include "Source/Common/Files/TextReader.h"
#include "Source/Storage/Manager/ResourceManager.h"

#include "bench/BenchClock.h"

#include <stdio.h>

#include <string>

namespace
{

const unsigned int _LINES = 16000;
const unsigned int _LINES_PER_FOLDER = 100;
const double _MINIMUM_SECONDS = 2.0;

// The manifest's text: a name and version line, then a folder line before
// every hundred entries.
std::string ManifestText()
{
    std::string text = "VKManifest|$\r\nv1.002|#\r\n";
    char line[160];
    for (unsigned int entry = 0; entry < _LINES; entry++)
    {
        if (entry % _LINES_PER_FOLDER == 0)
        {
            snprintf(line, sizeof(line), "data\\maps\\set%03u|[]\r\n", entry / _LINES_PER_FOLDER);
            text += line;
        }
        snprintf(line, sizeof(line), "level%05u.map|%08x%08x%08x%08x|%u|vkgamemain\r\n", entry, entry * 2654435761u,
                 entry, ~entry, entry * 40503u, entry * 7 + 1);
        text += line;
    }
    return text;
}

std::string Utf16(const std::string& ansi)
{
    std::string bytes("\xff\xfe", 2);
    for (char c : ansi)
    {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

// Seconds for one load of the bytes, the best of repeated loads.
double LoadSeconds(const std::string& bytes, unsigned int& entries)
{
    Tessik::ResourceManager manager;
    double best = 1e9, spent = 0;
    do
    {
        Tessik::TextReader reader;
        reader.Refer(bytes.data(), (_dword) bytes.size());
        const double start = Bench::Seconds();
        manager.LoadTextManifest(reader, 0);
        const double elapsed = Bench::Seconds() - start;
        best = elapsed < best ? elapsed : best;
        spent += elapsed;
    } while (spent < _MINIMUM_SECONDS);
    entries += manager.EnumerateManifest(nullptr, nullptr, nullptr, nullptr);
    return best;
}

}

int main()
{
    const std::string ansi = ManifestText();
    unsigned int entries = 0;
    const double utf16 = LoadSeconds(Utf16(ansi), entries);
    const double narrow = LoadSeconds(ansi, entries);
    printf("figure: manifest_load_utf16_16000_lines %.1f ms\n", utf16 * 1000);
    printf("figure: manifest_load_ansi_16000_lines %.1f ms\n", narrow * 1000);
    printf("ratio: manifest_load_utf16_vs_ansi %.3f goal>=0.5\n", narrow / utf16);
    // Uses the entry counts so that the work cannot be dropped.
    printf("# entries loaded %u\n", entries);
    return 0;
}
