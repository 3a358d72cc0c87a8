// The launcher's own text files inside its archive ("VKShell\..."): UTF-16
// without a byte-order mark, fields separated by "|", read and written only
// through the resource manager, never as loose files.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Files/TextReader.h"
#include "Source/Common/Text/String.h"

namespace VKShellSettingsFile
{

// Loads the named file into reader with "|" as the only delimiter; 0 when
// there is no resource manager or no such file.
_bool Load(const _char* name, Tessik::TextReader& reader);

// Rewrites the named file whole with text (deletes it, then saves the text's
// UTF-16 bytes); 0 without a resource manager or when the save fails.
_bool Rewrite(const _char* name, const Tessik::String& text);

// The fields of the reader's next line into fields (at most capacity; more
// on the line are passed over): the first may follow line breaks, the rest
// are of the same line. 0 at the end of the text.
_bool ReadFields(Tessik::TextReader& reader, Tessik::String* fields, _dword capacity, _dword& count);

// 1 when a value can stand in a file field: it holds no "|", CR or LF.
_bool IsStorable(Tessik::StringPtr value);

}
