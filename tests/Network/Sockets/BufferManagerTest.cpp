// Pooled network buffers and operation records: reference counts, the free
// lists and their limits, the header check, gathering.
#include "Source/Network/Sockets/BufferManager.h"
#include "tests/Support/DebugOutputCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using Tessik::BufferCheck;
using Tessik::BufferManager;
using Tessik::NetworkOperation;

namespace
{

class BufferManagerTest : public ::testing::Test
{
protected:
    BufferManagerTest() : mStatistic(), mBuffers(mStatistic) { mStatistic.Reset(); }

    // Declared before mBuffers, which is constructed with it: members are built in this order and
    // destroyed in reverse, so the statistic outlives the manager.
    Tessik::NetworkStatistic mStatistic;
    BufferManager mBuffers;
};

}

TEST_F(BufferManagerTest, ASmallRequestGetsAFullPacketBufferWithOneOwner)
{
    void* data = mBuffers.AllocBuffer(100);
    ASSERT_NE(nullptr, data);
    const BufferCheck* header = BufferManager::HeaderOf(data);
    // Stored low byte first, this number reads as the letters NTBF in memory, which the next check
    // compares.
    EXPECT_EQ(0x4642544Eu, header->mElement.mFlag);
    EXPECT_EQ(0, memcmp("NTBF", header, 4));
    EXPECT_EQ(data, header->mElement.mData);
    // Requests up to 1280 bytes get the full packet size, so any pooled buffer can serve any of
    // them later.
    EXPECT_EQ(1280u, header->mElement.mSize);
    EXPECT_EQ(1u, header->mElement.mRefCount);
    EXPECT_EQ(1u, mBuffers.GetTotalBufferNumber());
    EXPECT_EQ(1280u, mBuffers.GetTotalBufferSize());
    mBuffers.ReleaseBuffer(data);
}

TEST_F(BufferManagerTest, TheLastOwnerReturnsTheBufferForReuse)
{
    void* data = mBuffers.AllocBuffer(1280);
    mBuffers.AddRefBuffer(data);
    // Takes the count from 2 to 1, so the buffer stays with its remaining owner and off the free
    // list.
    mBuffers.ReleaseBuffer(data);
    EXPECT_EQ(1u, BufferManager::HeaderOf(data)->mElement.mRefCount);
    EXPECT_EQ(0u, mBuffers.GetFreeBufferNumber());
    mBuffers.ReleaseBuffer(data);
    EXPECT_EQ(1u, mBuffers.GetFreeBufferNumber());
    // The totals cover buffers that are handed out; one waiting on the free list is in neither
    // number.
    EXPECT_EQ(0u, mBuffers.GetTotalBufferNumber());
    EXPECT_EQ(0u, mBuffers.GetTotalBufferSize());
    // A count of 0 means nothing to release.
    mBuffers.ReleaseBuffer(data);
    // Still 1: a second entry for the same buffer would later hand it to two owners.
    EXPECT_EQ(1u, mBuffers.GetFreeBufferNumber());
    EXPECT_EQ(0u, BufferManager::HeaderOf(data)->mElement.mRefCount);
    // A request for 10 bytes takes the waiting buffer instead of a new one.
    EXPECT_EQ(data, mBuffers.AllocBuffer(10));
    EXPECT_EQ(0u, mBuffers.GetFreeBufferNumber());
    mBuffers.ReleaseBuffer(data);
}

TEST_F(BufferManagerTest, LargeBuffersAndBuffersBeyondTheFreeLimitAreFreed)
{
    void* large = mBuffers.AllocBuffer(2000);
    // Above 1280 the size is exactly what was asked for, and such a buffer never enters the free
    // list.
    EXPECT_EQ(2000u, BufferManager::HeaderOf(large)->mElement.mSize);
    mBuffers.ReleaseBuffer(large);
    EXPECT_EQ(0u, mBuffers.GetFreeBufferNumber());

    std::vector<void*> buffers;
    // All 2049 are held at once before the first release, otherwise the free list would serve the
    // later requests. On release 2048 are kept and the last one is freed.
    for (int i = 0; i < 2049; i++)
        buffers.push_back(mBuffers.AllocBuffer(1280));
    for (void* data : buffers)
        mBuffers.ReleaseBuffer(data);
    EXPECT_EQ(2048u, mBuffers.GetFreeBufferNumber());
    EXPECT_EQ(0u, mBuffers.GetTotalBufferNumber());
}

TEST_F(BufferManagerTest, AHeaderThatFailsItsCheckIsReportedAndLeftUntouched)
{
    struct Foreign
    {
        // Placed directly before mData, where the manager looks for the header of a data pointer.
        BufferCheck mHeader;
        _byte mData[16];
    };
    Foreign wrongflag;
    // A wrong flag with a live count of 5, so a count changed despite the failed check would be
    // seen.
    wrongflag.mHeader.mElement = { 0x12345678, wrongflag.mData, 16, 5 };
    Foreign released;
    // The right flag but a count of 0: adding a reference must not bring a released buffer back to
    // life.
    released.mHeader.mElement = { BufferManager::_BUFFER_FLAG, released.mData, 16, 0 };
    const Foreign before[2] = { wrongflag, released };

    DebugOutputCapture capture;
    mBuffers.ReleaseBuffer(wrongflag.mData);
    mBuffers.AddRefBuffer(wrongflag.mData);
    mBuffers.AddRefBuffer(released.mData);
    mBuffers.ReleaseBuffer(released.mData);
    // Comparing whole copies shows that neither count moved: 5 is still 5, and 0 is still 0.
    EXPECT_EQ(0, memcmp(&before[0], &wrongflag, sizeof(Foreign)));
    EXPECT_EQ(0, memcmp(&before[1], &released, sizeof(Foreign)));
    EXPECT_TRUE(capture.ContainsPart(L"linknode->mElement.mFlag == _BUFFER_FLAG"));
    EXPECT_EQ(0u, mBuffers.GetFreeBufferNumber());
}

TEST_F(BufferManagerTest, OperationRecordsStartClearAndCountWhenFinished)
{
    NetworkOperation* operation = mBuffers.AllocReceiveOperation();
    ASSERT_NE(nullptr, operation);
    EXPECT_EQ(1280u, operation->mLength);
    // The size of a sockaddr_in, and family 2 is AF_INET: the record is ready to take an IPv4
    // sender's address.
    EXPECT_EQ(16, operation->mAddressLength);
    EXPECT_EQ(2, operation->mAddress.mFamily);
    EXPECT_EQ(0u, operation->mType);
    EXPECT_EQ(nullptr, operation->mWrapper);
    EXPECT_EQ(1u, mBuffers.GetTotalOperationNumber());

    operation->mType = NetworkOperation::_TYPE_UDP_RECEIVE;
    mStatistic.CountOperationPosted(operation->mType);
    EXPECT_EQ(1u, mStatistic.mOperations[NetworkOperation::_TYPE_UDP_RECEIVE].mUsed);
    // ReleaseOperation sets the caller's pointer to null, so a copy is needed to recognise the
    // record when it comes back.
    NetworkOperation* kept = operation;
    mBuffers.ReleaseOperation(operation);
    EXPECT_EQ(nullptr, operation);
    EXPECT_EQ(0u, mBuffers.GetTotalOperationNumber());
    // The release lowers mUsed for the record's type, while mMaximal keeps the peak of 1.
    EXPECT_EQ(0u, mStatistic.mOperations[0].mUsed);
    EXPECT_EQ(1u, mStatistic.mOperations[0].mMaximal);
    EXPECT_EQ(1u, mBuffers.GetFreeOperationNumber());
    // The record gives up its receive buffer too, so both free lists gain one entry.
    EXPECT_EQ(1u, mBuffers.GetFreeBufferNumber());

    NetworkOperation* reused = mBuffers.AllocOperation(nullptr, 0);
    EXPECT_EQ(kept, reused);
    // A reused record must not carry the type of its earlier use, or it would be counted under the
    // wrong one.
    EXPECT_EQ(0u, reused->mType);
    mBuffers.ReleaseOperation(reused);
}

TEST_F(BufferManagerTest, GatherCopiesPiecesOrSharesASinglePooledOne)
{
    const BufferManager::Piece pieces[] = { { "head", 4 }, { "-", 1 }, { "tail", 4 } };
    NetworkOperation* gathered = mBuffers.AllocGatherOperation(pieces, 3, _false);
    ASSERT_NE(nullptr, gathered);
    // Several pieces are joined in one new buffer: 4 + 1 + 4 bytes.
    EXPECT_EQ(9u, gathered->mLength);
    EXPECT_EQ(0, memcmp("head-tail", gathered->mData, 9));

    void* pooled = mBuffers.AllocBuffer(64);
    const BufferManager::Piece single = { pooled, 64 };
    // With _false, a single piece that already lies in a pooled buffer is not copied: the
    // operation becomes its second owner.
    NetworkOperation* shared = mBuffers.AllocGatherOperation(&single, 1, _false);
    EXPECT_EQ(pooled, shared->mData);
    EXPECT_EQ(2u, BufferManager::HeaderOf(pooled)->mElement.mRefCount);
    mBuffers.ReleaseOperation(shared);
    EXPECT_EQ(1u, BufferManager::HeaderOf(pooled)->mElement.mRefCount);

    // With _true the same piece is copied, so the operation does not depend on the caller's
    // buffer.
    NetworkOperation* copied = mBuffers.AllocGatherOperation(&single, 1, _true);
    EXPECT_NE(pooled, copied->mData);
    mBuffers.ReleaseOperation(copied);
    mBuffers.ReleaseOperation(gathered);
    // The caller's own reference is the last one, after which no buffer is in use.
    mBuffers.ReleaseBuffer(pooled);
    EXPECT_EQ(0u, mBuffers.GetTotalBufferNumber());
}
