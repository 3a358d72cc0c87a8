// Tessik::ManifestFile: saving the manifest to a disk file. The file is
// written under a temporary name and then put in place of the old one, so a
// failed save leaves the old manifest whole.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"

namespace Tessik
{

class Manifest;

class ManifestFile
{
public:
    // Writes manifest to file in the binary (1) or text (0) format; 1 when the
    // new file is in place.
    static _bool Save(const Manifest& manifest, StringPtr file, _bool binary);
};

}
