// The engine assertion, at the ground so that the containers can assert with
// it: the macro TESSIK_ASSERT and the report function it calls, which the trace
// object implements (Tessik::Trace::Assert, Source/Common/Diagnostics). Callers
// rely on three things:
// - the expression is evaluated exactly once in every build, so it may carry
//   work the program needs (start-up creates the managers inside it);
// - a false expression is reported with its text as the preprocessor quotes it
//   (as written, outer white space dropped, inner runs of it as one space);
//   that text is part of the component's log output, so changing an
//   assertion's expression changes what the component logs;
// - execution continues after the report: the caller handles the failure.
// The file is named relative to the repository ("Source/Network/Sockets/SocketIO.cpp").
#pragma once

#include "Common/TessikTypes.h"

namespace Tessik
{

// Reports a failed assertion (its expression text, file and line) through the
// trace object and returns. Any thread.
void AssertFailed(const _char* expression, const _char* file, _dword line);

}

#define TESSIK_WIDEN2(x) L##x
#define TESSIK_WIDEN(x) TESSIK_WIDEN2(x)

#define TESSIK_ASSERT(expression) \
    ((expression) ? (void) 0 : Tessik::AssertFailed(TESSIK_WIDEN(#expression), TESSIK_WIDEN(__FILE__), __LINE__))
