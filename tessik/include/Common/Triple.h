// Tessik::Triple: a plain value record of three members, constructed, copied
// and destroyed member by member.
#pragma once

namespace Tessik
{

template <typename A, typename B, typename C>
class Triple
{
public:
    A mObject1;
    B mObject2;
    C mObject3;

    Triple() : mObject1(), mObject2(), mObject3() {}
    Triple(const A& object1, const B& object2, const C& object3)
        : mObject1(object1), mObject2(object2), mObject3(object3)
    {
    }
};

}
