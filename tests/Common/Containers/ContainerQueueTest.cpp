// Tessik::Queue: first-in first-out order through growth, also when the ring
// has wrapped, and the slot checks of the absolute access.
#include "Common/Queue.h"
#include "Source/Common/Text/String.h"

#include <gtest/gtest.h>

#include <vector>

using Tessik::Queue;
using Tessik::String;

namespace
{

// Dequeues everything and returns it in order.
std::vector<int> Drain(Queue<int>& queue)
{
    // Each value is read before its element is removed, so the queue ends empty and cannot be
    // checked again.
    std::vector<int> values;
    while (queue.Number() > 0)
    {
        values.push_back(queue.Front());
        queue.Dequeue();
    }
    return values;
}

// Both ends are included: Range(15, 34) gives 20 values.
std::vector<int> Range(int first, int last)
{
    std::vector<int> values;
    for (int i = first; i <= last; i++)
        values.push_back(i);
    return values;
}

// A full queue of 20 whose ring has wrapped: front at slot 15, elements 15 .. 34.
void FillWrapped(Queue<int>& queue)
{
    // Twenty elements fill slots 0 to 19 and the rear stands at slot 20, the spare one. The 15
    // removals leave 15 to 19 in place. Then 20 goes to slot 20, and 21 to 34 go to slots 0 to 13,
    // so the rear ends at 14 without any growth.
    for (int i = 0; i < 20; i++)
        queue.Enqueue(i);
    for (int i = 0; i < 15; i++)
        queue.Dequeue();
    for (int i = 20; i < 35; i++)
        queue.Enqueue(i);
}

}

TEST(ContainerQueue, GrowthKeepsTheOrderAndFollowsTheSteps)
{
    Queue<int> queue;
    std::vector<_dword> steps;
    // 91 elements are one more than the fourth size of 90 holds, which forces the last growth to
    // 170. The added amount doubles each time: 10, 20, 40, 80.
    for (int i = 0; i < 91; i++)
    {
        queue.Enqueue(i);
        if (steps.empty() || steps.back() != queue.AllocatedSize())
            steps.push_back(queue.AllocatedSize());
    }
    EXPECT_EQ((std::vector<_dword>{20, 30, 50, 90, 170}), steps);
    EXPECT_EQ(Range(0, 90), Drain(queue));
}

TEST(ContainerQueue, AWrappedRingGrowsInOrderFromSlotZero)
{
    Queue<int> queue;
    FillWrapped(queue);
    ASSERT_EQ(15u, queue.FrontIndex());
    ASSERT_LT(queue.RearIndex(), queue.FrontIndex()) << "the ring has wrapped";
    ASSERT_EQ(20u, queue.AllocatedSize());
    queue.Enqueue(35); // full: grows
    EXPECT_EQ(30u, queue.AllocatedSize());
    EXPECT_EQ(0u, queue.FrontIndex());
    // Growth laid the 21 elements out in slots 0 to 20, so the next free slot is 21.
    EXPECT_EQ(21u, queue.RearIndex());
    EXPECT_EQ(Range(15, 35), Drain(queue));
}

TEST(ContainerQueue, TheRingUsesOneSlotMoreThanItsCapacity)
{
    Queue<int> queue(3, 1);
    // With only three slots, front and rear would meet both for three elements and for none; the
    // fourth slot keeps the two states apart.
    for (int round = 0; round < 10; round++)
    {
        queue.Enqueue(round);
        queue.Enqueue(round + 100);
        queue.Enqueue(round + 200);
        EXPECT_EQ(3u, queue.AllocatedSize()) << "three fit without growth in round " << round;
        EXPECT_EQ((std::vector<int>{round, round + 100, round + 200}), Drain(queue));
    }
}

TEST(ContainerQueue, DequeueAndFrontOfAnEmptyQueueChangeNothing)
{
    Queue<int> queue;
    queue.Dequeue(); // reported
    EXPECT_EQ(0, queue.Front());
    queue.Enqueue(1);
    queue.Enqueue(2);
    queue.Dequeue();
    queue.Dequeue();
    queue.Dequeue(); // reported: must not move the front past the rear
    EXPECT_EQ(0u, queue.Number());
    queue.Enqueue(3);
    EXPECT_EQ(std::vector<int>{3}, Drain(queue));
}

TEST(ContainerQueue, AbsoluteSlotAccessOnlyInsideTheOccupiedRing)
{
    Queue<int> plain;
    for (int i = 0; i < 6; i++)
        plain.Enqueue(i);
    plain.Dequeue(); // front 1, rear 6
    Queue<int> wrapped;
    FillWrapped(wrapped); // front 15, rear 14 in 21 slots

    // In the plain queue, slot 20 exists but lies past the rear. In the wrapped one, slot 14 is
    // the free slot at the rear and 21 is beyond the last slot, 20.
    struct Case
    {
        Queue<int>* queue;
        _dword slot;
        int expected; // 0 for a slot that holds no element
    } cases[] = {
        {&plain, 1, 1}, {&plain, 5, 5}, {&plain, 0, 0}, {&plain, 6, 0}, {&plain, 20, 0},
        {&wrapped, 15, 15}, {&wrapped, 20, 20}, {&wrapped, 0, 21}, {&wrapped, 13, 34}, {&wrapped, 14, 0},
        {&wrapped, 21, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, c.queue->At(c.slot)) << "slot " << c.slot;

    Queue<int> empty;
    EXPECT_EQ(0, empty.At(0)) << "no block yet";
}

TEST(ContainerQueue, WalkFromFrontToRear)
{
    Queue<int> queue;
    FillWrapped(queue);
    std::vector<int> values;
    // The rear slot holds no element, so the walk stops before reading it. NextIndex has to lead
    // from slot 20 back to 0 here.
    for (_dword slot = queue.FrontIndex(); slot != queue.RearIndex(); slot = queue.NextIndex(slot))
        values.push_back(queue.At(slot));
    EXPECT_EQ(Range(15, 34), values);
}

TEST(ContainerQueue, ClearFreesAndStartsGrowthAgain)
{
    Queue<String> queue(2, 2);
    for (int i = 0; i < 5; i++)
        queue.Enqueue(L"text");
    EXPECT_EQ(8u, queue.AllocatedSize()) << "2, 4, 8";
    queue.Clear();
    EXPECT_EQ(0u, queue.AllocatedSize());
    EXPECT_EQ(0u, queue.Number());
    EXPECT_EQ(0u, queue.FrontIndex());
    EXPECT_EQ(0u, queue.RearIndex());
    // The third element needs the first growth. A size of 4 shows that both the first size and the
    // step of 2 are in force again.
    for (int i = 0; i < 3; i++)
        queue.Enqueue(L"again");
    EXPECT_EQ(4u, queue.AllocatedSize()) << "2, then 2 + 2";
    EXPECT_TRUE(queue.Front() == L"again");
}
