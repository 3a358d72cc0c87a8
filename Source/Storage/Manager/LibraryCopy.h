// Tessik::LibraryCopy: the temporary file of a library written out of the
// archives so that the system loader can load it. The copy goes into a folder
// of this process under the temporary folder ("QLTEMP" and the process id),
// is hidden, and is held open against writes and deletes from the moment its
// bytes are checked until the object ends, so the file that is loaded is the
// file that was checked. One owner per object; no lock.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Files/File.h"
#include "Source/Common/Text/String.h"

namespace Tessik
{

class ByteBuffer;

class LibraryCopy
{
public:
    // The folder of this process's copies: the temporary folder, "\QLTEMP",
    // the process id and "\"; empty when the system has no temporary folder.
    static String GetFolder();
    // The path of a copy of the library name (a resource name) with the given
    // extension: the name's lower-cased file name without folder and extension
    // in the process's folder (in the current folder when there is no
    // temporary folder), as a full path.
    static String GetPath(StringPtr name, const _char* extension);
    // Writes bytes into path as a hidden file; 1 on success.
    static _bool WriteHidden(StringPtr path, const ByteBuffer& bytes);

    LibraryCopy();
    // Closes the held file (the file itself stays until it is deleted).
    ~LibraryCopy();

    // Writes bytes into path as a hidden file, opens it again denying writes
    // and deletes, and reads it back: 1 when it holds exactly bytes. The file
    // stays held until the object ends.
    _bool WriteAndHold(StringPtr path, const ByteBuffer& bytes);

private:
    LibraryCopy(const LibraryCopy&) = delete;
    LibraryCopy& operator=(const LibraryCopy&) = delete;

    _bool HeldBytesEqual(const ByteBuffer& bytes);

    File mHeld;
};

}
