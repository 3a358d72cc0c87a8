// WinINet under Wine takes a proxy from the environment: every request of
// these tests must go straight to the loopback servers, so the proxy
// variables are removed before the first downloader opens WinINet.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <windows.h>

namespace
{

class NoProxyEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        static const char* const sNames[] = { "http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
                                              "all_proxy", "ALL_PROXY" };
        for (const char* name : sNames)
        {
            ::SetEnvironmentVariableA(name, nullptr);
            ::_putenv_s(name, "");
        }
    }
};

const ::testing::Environment* const sNoProxy = ::testing::AddGlobalTestEnvironment(new NoProxyEnvironment);

}
