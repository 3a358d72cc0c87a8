// The news server's answers.
#include "tools/NewsServer/NewsServer.h"

namespace NewsServerTool
{

namespace
{

const char* const _PREFIX = "/news/index_";
const char* const _SUFFIX = ".html";
// Longest language code accepted, in characters; a longer one counts as no code and gets the 404
// answer.
const size_t _MAX_CODE = 16;

// The language code of a news page path; empty when path is none.
std::string CodeOf(const std::string& path)
{
    const size_t prefix = std::char_traits<char>::length(_PREFIX);
    const size_t suffix = std::char_traits<char>::length(_SUFFIX);
    // The bare "/news/index_.html" is 12 + 5 = 17 characters long and is turned away by the <=, so
    // a code has at least one character and prefix and suffix cannot overlap.
    // "/news/index_en.html" has 19, which leaves the 2 characters of "en".
    if (path.size() <= prefix + suffix || path.compare(0, prefix, _PREFIX) != 0 ||
        path.compare(path.size() - suffix, suffix, _SUFFIX) != 0)
        return std::string();
    const std::string code = path.substr(prefix, path.size() - prefix - suffix);
    if (code.size() > _MAX_CODE)
        return std::string();
    // Page writes the code into its HTML unescaped, so widening this set would let markup
    // characters through.
    for (char c : code)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return std::string();
    return code;
}

std::string Page(const std::string& code)
{
    return "<html><head><meta charset=\"utf-8\"><title>Velkor news</title></head>"
           "<body style=\"background:#101820;color:#e0e0e0;font:12px sans-serif\">"
           "<h3>Velkor news (" + code + ")</h3>"
           "<p>The local servers are up: the tracker, the seeder and the lobby answer on loopback.</p>"
           "</body></html>\n";
}

// Content-Length is taken from the very body that is appended, in bytes, and the empty line before
// the body ends the headers.
std::string Answer(int status, const char* reason, const std::string& body)
{
    return "HTTP/1.0 " + std::to_string(status) + " " + reason + "\r\nContent-Type: text/html; charset=utf-8\r\n"
           "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

}

std::string AnswerFor(const std::string& head, int& status, std::string& path)
{
    // In "GET /news/index_en.html HTTP/1.0" the spaces are at 3 and 23, so the path is the 19
    // characters from 4 on. A head without a second space, an empty one included, leaves the path
    // empty and ends in 404.
    const size_t space = head.find(' ');
    const size_t end = space != std::string::npos ? head.find(' ', space + 1) : std::string::npos;
    path = end != std::string::npos ? head.substr(space + 1, end - space - 1) : std::string();
    // The method is compared with its case and its space. Another method still has its path handed
    // back for the log, but gets no code and so 404.
    const std::string code = head.compare(0, 4, "GET ") == 0 ? CodeOf(path) : std::string();
    status = code.empty() ? 404 : 200;
    return code.empty() ? Answer(404, "Not Found", "<html><body>no such page</body></html>\n")
                        : Answer(200, "OK", Page(code));
}

}
