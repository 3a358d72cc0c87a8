// The news service's messages as they travel: packed, little-endian, each
// behind the 8-byte header of the lobby services. The answer's news text
// follows its fixed part.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/System/System.h"

#include "qlserver/clienthelper/Service/ServiceHeader.h"

#include <stddef.h>

namespace QLClientHelper1
{

enum
{
    NP_OP_QUERY_NEWS = 1,
    NP_OP_QUERY_NEWS_ANSWER = 2,
    NP_VERSION_QUERY_NEWS = 2,
};

#pragma pack(push, 1)

struct NewsQueryRequest
{
    ServiceHeader m_Header;
    _word m_LanguageID;
};

// Followed by m_TextBytes bytes of news text.
struct NewsAnswerHead
{
    ServiceHeader m_Header;
    _dword m_Result;
    _word m_LanguageID;
    Tessik::SystemTime m_Date;
    _dword m_TextBytes;
};

#pragma pack(pop)

static_assert(sizeof(NewsQueryRequest) == 10, "NewsQueryRequest layout");
static_assert(sizeof(Tessik::SystemTime) == 16, "SystemTime layout");
static_assert(sizeof(NewsAnswerHead) == 34 && offsetof(NewsAnswerHead, m_Date) == 14 &&
                  offsetof(NewsAnswerHead, m_TextBytes) == 30,
              "NewsAnswerHead layout");

}
