// Tessik::Pair: a plain value record of two members, constructed, copied and
// destroyed member by member.
#pragma once

namespace Tessik
{

template <typename A, typename B>
class Pair
{
public:
    A mObject1;
    B mObject2;

    Pair() : mObject1(), mObject2() {}
    Pair(const A& object1, const B& object2) : mObject1(object1), mObject2(object2) {}
};

}
