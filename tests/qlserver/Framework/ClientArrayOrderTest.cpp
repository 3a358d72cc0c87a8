// The framework as the launcher gets it makes its service clients in one
// order and destroys them in another: every client's construction and
// destruction is recorded and named by its protocol.
#include "tests/qlserver/Support/FrameworkFakes.h"

#include "Source/Network/Core/INetworkManager.h"
#include "qlserver/clienthelper/Client/BaseClient.h"
#include "qlserver/clienthelper/Faces/IClientFramework.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace QLClientHelper1;

namespace
{

// Every client's construction and destruction, in order.
std::vector<std::pair<BaseClient*, bool>> sLifetimes;

void RecordLifetime(BaseClient* client, _bool created)
{
    sLifetimes.push_back({ client, created != _false });
}

std::wstring NameOfProtocol(_dword protocol)
{
    switch (protocol)
    {
    case 2: return L"MLP";
    case 4: return L"AP";
    case 5: return L"SP";
    case 6: return L"chat";
    case 7: return L"buddy";
    case 10: return L"game";
    case 11: return L"news";
    case 13: return L"CVKD";
    case 15: return L"exchange";
    case 16: return L"guild";
    case 17: return L"DSP";
    default: return L"protocol " + std::to_wstring(protocol);
    }
}

class ClientArrayOrderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sLifetimes.clear();
        BaseClient::SetLifetimeHook(RecordLifetime);
    }
    void TearDown() override { BaseClient::SetLifetimeHook(_null); }

    // The clients of the recorded events of one kind, in order, each named
    // by what it was made as (a client destroyed without being seen made is
    // "unknown").
    std::vector<std::wstring> Recorded(bool created) const
    {
        std::vector<std::wstring> names;
        for (const auto& event : sLifetimes)
            if (event.second == created)
                names.push_back(NameOf(event.first));
        return names;
    }

    // Names every client made so far, while it still lives.
    void NameTheLiving()
    {
        for (const auto& event : sLifetimes)
            if (event.second)
                mNames.push_back({ event.first, NameOfProtocol(event.first->GetProtoType()) });
    }

    std::wstring NameOf(BaseClient* client) const
    {
        for (const auto& named : mNames)
            if (named.first == client)
                return named.second;
        return L"unknown";
    }

    std::vector<std::pair<BaseClient*, std::wstring>> mNames;
};

}

TEST_F(ClientArrayOrderTest, InitializeMakesTheClientsInArrayOrderAndReleaseDestroysTheDirectoryClientRightAfterTheMasterLobbys)
{
    Tessik::INetworkManager* manager = Tessik::CreateNetworkManager();
    RecordingLinkLog log;
    IClientFramework* framework = CreateClientFramework();
    ASSERT_NE(_null, framework);
    EXPECT_TRUE(sLifetimes.empty());
    framework->Initialize(_null, 5, 0);
    framework->SetLog(&log);
    NameTheLiving();
    EXPECT_EQ((std::vector<std::wstring>{ L"AP", L"SP", L"chat", L"buddy", L"game", L"news", L"CVKD", L"MLP",
                                          L"exchange", L"guild", L"DSP" }),
              Recorded(true));
    EXPECT_TRUE(Recorded(false).empty());

    framework->Release();
    EXPECT_EQ((std::vector<std::wstring>{ L"AP", L"SP", L"chat", L"buddy", L"game", L"news", L"CVKD", L"MLP",
                                          L"DSP", L"exchange", L"guild" }),
              Recorded(false));
    manager->DeleteSingleton(1);
}
