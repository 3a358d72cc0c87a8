// Tessik::ManifestText: the text manifest format. Lines of fields separated by
// "|" (empty fields vanish):
//   name|$            the manifest name
//   v1.025|#          the version (leading "v" dropped)
//   folder|[]         the folder of the entry lines that follow ("*": none)
//   file|checksum[|@content]|size[*|#]|package[|needed]
// Checksums are the engine's MD5 text form; "*" after the size gives flag code
// 2, "#" code 1; package "*" or none means the logic name is the real name.
#pragma once

#include "Common/TessikTypes.h"

namespace Tessik
{

class Manifest;
class ManifestSink;
class TextReader;

class ManifestText
{
public:
    // Reads every line of reader (delimiters are set to "|") into manifest,
    // replacing it or merging into it; a text manifest has no failure: lines
    // of no known kind become entries. Logs the totals at the end.
    static void Load(Manifest& manifest, TextReader& reader, _bool merge);
    // Appends the text form of manifest (ANSI code page) to sink; 0 when the
    // sink failed.
    static _bool Save(const Manifest& manifest, ManifestSink& sink);
};

}
