// VKNewsServer: the launcher's news pages for a local deployment. It answers
// HTTP GET requests of "/news/index_CODE.html" (CODE: a language code of
// lower-case letters, digits and "_") with a small page of that language's
// news, anything else with 404, one connection at a time, each closed after
// its answer. It logs every request to the console and runs until stopped.
//
//   VKNewsServer --host tcp://127.0.0.1:PORT
//
// At port 0 the system chooses the port. Once listening it prints
// "[NEWS] Serving http://A.B.C.D:PORT/news/index_%s.html", the address format
// that the launcher's weburl option takes.
//
// Exit codes: 0 after a stop, 1 when it could not listen, 2 for a wrong
// command line.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"

#include <string>

namespace NewsServerTool
{

// The answer (status line, headers and body) to one request head.
std::string AnswerFor(const std::string& head, int& status, std::string& path);

// Listens at address (text) and answers until the console asks it to stop.
int Run(Tessik::StringPtr address);

}
