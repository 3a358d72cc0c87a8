// Tessik::PathValidator: the one check of every name that comes from outside (a
// downloaded manifest, a tracker, a peer, a settings file) before it becomes a
// path. A valid name is relative and stays inside the folder it is joined to:
// no "." or ".." component (nor one that the platform would trim to them), no
// absolute, drive or UNC form, no leading "$" (an alias of the resource
// manager), no ":" (alternate streams), no device name, no control or
// wildcard character, no empty component, and at most 1023 characters with
// components of at most 255. Trusted developer options that
// name absolute paths do not come here. Thread-safe.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"

namespace Tessik
{

class PathValidator
{
public:
    enum
    {
        _MAX_NAME_LENGTH      = 1023,
        _MAX_COMPONENT_LENGTH = 255,
    };

    // 1 when name is safe to join to a folder; a refused name is logged to the
    // error output with the reason.
    static _bool IsSafeName(StringPtr name);
    // The reason why name is refused, or null when it is safe.
    static const _char* Check(StringPtr name);
};

}
