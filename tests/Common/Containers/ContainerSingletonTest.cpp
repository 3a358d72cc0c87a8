// Tessik::Singleton: the instance is published while it lives.
#include "Common/Singleton.h"

#include <gtest/gtest.h>

namespace
{
// Passing itself as the template argument lets GetSingleton hand out a Service pointer, so mValue
// is reached without a cast.
class Service : public Tessik::Singleton<Service>
{
public:
    int mValue = 42;
};
}

TEST(ContainerSingleton, PublishedWhileAlive)
{
    {
        Service service;
        EXPECT_EQ(&service, Service::GetSingleton());
        EXPECT_EQ(42, Service::GetSingleton()->mValue);
    }
    // Built only after the inner scope has destroyed the first instance.
    Service again;
    EXPECT_EQ(&again, Service::GetSingleton()) << "the slot was cleared by the destructor";
}
