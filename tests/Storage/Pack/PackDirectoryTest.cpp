// The pack directory against a plain sorted map of names: entries added in
// every order (ascending, descending, shuffled, from a dictionary, replaced,
// removed and put back) are found, refused and walked exactly as the map
// says, after every step and across many blocks of entries.
#include "Source/Storage/Pack/PackDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <vector>

using Tessik::PackDirectory;
using Tessik::PackEntry;

namespace
{

// Enough names to fill many blocks of entries. It must be even: one of the cases splits the steps
// at half of it.
const unsigned int _NAMES = 1500;

enum StepKind
{
    // A name that is already present is refused by both kinds of add.
    _STEP_ADD,
    _STEP_ADD_FROM_DICTIONARY,
    // Allowed for an absent name, which then must not be found.
    _STEP_REMOVE,
    // Puts back the entry saved by an earlier removal, so a case may use it only for names it has
    // removed before.
    _STEP_RESTORE,
};

struct Step
{
    StepKind mKind;
    unsigned int mName;
};

// Names of several lengths and folders, so that neighbours share prefixes of
// every length.
std::vector<std::wstring> MakeNames()
{
    std::vector<std::wstring> names;
    for (unsigned int i = 0; i < _NAMES; i++)
    {
        // 7919 shares no factor with 100000, so the numbers of all indexes differ and no name
        // comes twice. Index 1 gives data\maps\7919.dat and index 2 gives ui\15838.dat. The
        // numbers are not padded, so index order and name order are unrelated.
        const std::wstring number = std::to_wstring(i * 7919 % 100000);
        names.push_back((i % 3 == 0 ? L"data\\" : i % 3 == 1 ? L"data\\maps\\" : L"ui\\") + number +
                        (i % 4 == 0 ? L".bin" : L".dat"));
    }
    return names;
}

// Each index comes exactly once, so adding in this order meets no duplicate. The seed keeps a
// failing order repeatable, and different seeds give the passes of one case different orders.
std::vector<unsigned int> Shuffled(unsigned int seed)
{
    std::vector<unsigned int> order(_NAMES);
    for (unsigned int i = 0; i < _NAMES; i++)
        order[i] = i;
    std::mt19937 random(seed);
    std::shuffle(order.begin(), order.end(), random);
    return order;
}

// The name indexes in ascending name order.
std::vector<unsigned int> Ascending(const std::vector<std::wstring>& names)
{
    // The starting order does not matter: the names are distinct, so there is just one sorted
    // result.
    std::vector<unsigned int> order = Shuffled(1);
    std::sort(order.begin(), order.end(), [&names](unsigned int a, unsigned int b) { return names[a] < names[b]; });
    return order;
}

std::vector<Step> Adds(const std::vector<unsigned int>& order, StepKind kind = _STEP_ADD)
{
    std::vector<Step> steps;
    for (unsigned int name : order)
        steps.push_back(Step{ kind, name });
    return steps;
}

// The steps come from a plain function, called when the test runs, because most orders depend on
// the names held by the fixture. The lambdas below therefore capture nothing.
struct OrderCase
{
    const char* mLabel;
    std::vector<Step> (*mSteps)(const std::vector<std::wstring>& names);
};

const OrderCase _CASES[] = {
    { "ascending", [](const std::vector<std::wstring>& names) { return Adds(Ascending(names)); } },
    { "descending",
      [](const std::vector<std::wstring>& names) {
          std::vector<unsigned int> order = Ascending(names);
          std::reverse(order.begin(), order.end());
          return Adds(order);
      } },
    { "shuffled", [](const std::vector<std::wstring>&) { return Adds(Shuffled(7)); } },
    { "shuffled twice, the second time refused",
      [](const std::vector<std::wstring>&) {
          std::vector<Step> steps = Adds(Shuffled(8));
          // Every name is present by now, so each of these 1500 adds must be refused and leave the
          // first entry as it is.
          const std::vector<Step> again = Adds(Shuffled(9));
          steps.insert(steps.end(), again.begin(), again.end());
          return steps;
      } },
    { "a dictionary in order, then shuffled writes",
      [](const std::vector<std::wstring>& names) {
          std::vector<Step> steps;
          for (unsigned int name : Ascending(names))
              steps.push_back(Step{ name % 2 == 0 ? _STEP_ADD_FROM_DICTIONARY : _STEP_ADD, name });
          // Moves the 750 even indexes to the front and keeps them in ascending name order, as a
          // sorted dictionary would deliver them.
          std::stable_partition(steps.begin(), steps.end(),
                                [](const Step& step) { return step.mKind == _STEP_ADD_FROM_DICTIONARY; });
          // Shuffles from the first odd index on, so the writes fall between the dictionary
          // entries in no order.
          std::shuffle(steps.begin() + _NAMES / 2, steps.end(), std::mt19937(10));
          return steps;
      } },
    { "a dictionary out of order",
      [](const std::vector<std::wstring>& names) {
          std::vector<unsigned int> order = Ascending(names);
          // Swaps 0 with 60, 50 with 110, and so on up to 1400 with 1460. No position is used
          // twice, so 58 names stand out of place between sorted stretches.
          for (unsigned int i = 0; i + 60 < _NAMES; i += 50)
              std::swap(order[i], order[i + 60]);
          return Adds(order, _STEP_ADD_FROM_DICTIONARY);
      } },
    { "shuffled with names replaced, removed and put back",
      [](const std::vector<std::wstring>&) {
          std::vector<Step> steps = Adds(Shuffled(11));
          for (unsigned int name : Shuffled(12))
          {
              // Multiples of 3 are taken out and come back at once with a new extent. The other
              // multiples of 5 stay out.
              if (name % 3 == 0)
              {
                  steps.push_back(Step{ _STEP_REMOVE, name });
                  steps.push_back(Step{ _STEP_ADD, name });
              }
              else if (name % 5 == 0)
              {
                  steps.push_back(Step{ _STEP_REMOVE, name });
              }
          }
          for (unsigned int name : Shuffled(13))
          {
              // Covers each step on a present and on an absent name. 10 is absent and gets
              // restored, 30 is present and the restore is refused, 15 is present and gets
              // removed, 5 is absent and there is nothing to remove. All of them were removed in
              // the loop before, as a restore needs.
              if (name % 5 == 0)
                  steps.push_back(Step{ name % 2 == 0 ? _STEP_RESTORE : _STEP_REMOVE, name });
          }
          return steps;
      } },
};

// GoogleTest finds this by the namespace of OrderCase and prints the label for a failing case
// instead of the bytes of the struct.
void PrintTo(const OrderCase& each, std::ostream* out)
{
    *out << each.mLabel;
}

class PackDirectoryOrderTest : public ::testing::TestWithParam<OrderCase>
{
protected:
    PackDirectoryOrderTest() : mNames(MakeNames()), mNextOffset(16) {}

    // Applies step to the directory and to the map; expects both to agree on
    // whether it took effect.
    void Apply(const Step& step)
    {
        const std::wstring& name = mNames[step.mName];
        // Taken before the step, as it decides what the directory must answer: an add or a restore
        // succeeds only for an absent name.
        const bool present = mModel.count(name) > 0;
        switch (step.mKind)
        {
        case _STEP_ADD:
        case _STEP_ADD_FROM_DICTIONARY:
        {
            // A new offset is used up even when the add is refused. An entry wrongly replaced
            // would then show an offset that the map does not have.
            const PackEntry extent = Extent();
            const bool added = step.mKind == _STEP_ADD ? mDirectory.AddEntry(name.c_str(), extent)
                                                       : mDirectory.AddDictionaryEntry(name.c_str(), extent);
            EXPECT_EQ(!present, added) << "adding " << step.mName;
            if (!present)
                mModel[name] = extent.mRecordOffset;
            break;
        }
        case _STEP_REMOVE:
        {
            const PackEntry* entry = mDirectory.FindEntry(name.c_str());
            // ASSERT only leaves Apply; the loop in the test stops through HasFailure.
            ASSERT_EQ(present, entry != nullptr) << "removing " << step.mName;
            if (entry == nullptr)
                break;
            // Copied before the removal, because the pointer belongs to the directory and is not
            // used after RemoveEntry.
            mRemoved[name] = *entry;
            mDirectory.RemoveEntry(entry);
            mModel.erase(name);
            break;
        }
        case _STEP_RESTORE:
        {
            // Guards the step lists themselves: without a saved entry, operator[] below would
            // quietly create an empty one.
            ASSERT_TRUE(mRemoved.count(name) > 0);
            EXPECT_EQ(!present, mDirectory.RestoreEntry(mRemoved[name], name.c_str()));
            // A restored entry has the offset it had when it was removed, not a new one.
            if (!present)
                mModel[name] = mRemoved[name].mRecordOffset;
            break;
        }
        }
    }

    // Gives every entry an offset of its own, by which ExpectFound tells an entry from another one
    // under the same name. A step of 108 is the 8 bytes in front and the length of 100, so records
    // at 16, 124 and 232 do not overlap.
    PackEntry Extent()
    {
        PackEntry extent = {};
        extent.mRecordOffset = mNextOffset;
        extent.mRecordLength = 100;
        extent.mDataOffset = mNextOffset + 40;
        extent.mDataSize = 60;
        mNextOffset += 108;
        return extent;
    }

    void ExpectFound(const std::wstring& name) const
    {
        const PackEntry* entry = mDirectory.FindEntry(name.c_str());
        const auto model = mModel.find(name);
        ASSERT_EQ(model != mModel.end(), entry != nullptr) << "looking up " << std::string(name.begin(), name.end());
        if (entry != nullptr)
        {
            // The name is compared too, so a neighbour returned by a search that stopped one place
            // off is noticed.
            EXPECT_EQ(name, entry->mName);
            EXPECT_EQ(model->second, entry->mRecordOffset);
        }
    }

    // Every name looks up as the map says, and the walk gives the map's order.
    void ExpectSameAsModel() const
    {
        for (const std::wstring& name : mNames)
            ExpectFound(name);
        std::vector<std::pair<std::wstring, unsigned int>> walked;
        mDirectory.ForEachEntry([&walked](const PackEntry& entry) {
            walked.emplace_back(entry.mName, entry.mRecordOffset);
            // Here _true means go on.
            return _true;
        });
        const std::vector<std::pair<std::wstring, unsigned int>> expected(mModel.begin(), mModel.end());
        // Comparing whole lists shows a missing, doubled or misplaced entry at once.
        EXPECT_EQ(expected, walked);
        EXPECT_EQ(mModel.size(), mDirectory.GetEntryNumber());
    }

    // The dictionary's names stay where the directory points (its pool).
    const std::vector<std::wstring> mNames;
    // Declared after mNames, so it is destroyed before the names it may point into.
    PackDirectory mDirectory;
    std::map<std::wstring, unsigned int> mModel;
    // Entries stay here after a restore, so a name can be restored again or refused.
    std::map<std::wstring, PackEntry> mRemoved;
    unsigned int mNextOffset;
};

}

TEST_P(PackDirectoryOrderTest, LookUpsAndTheWalkMatchASortedMapAfterEveryStep)
{
    const std::vector<Step> steps = GetParam().mSteps(mNames);
    for (size_t i = 0; i < steps.size(); i++)
    {
        Apply(steps[i]);
        ExpectFound(mNames[steps[i].mName]);
        // Checking all names after each step would cost 1500 look-ups a time, so the full
        // comparison runs on every 97th step and once at the end. The name just changed is checked
        // each time.
        if (i % 97 == 0)
            ExpectSameAsModel();
        // Stops at the first bad step; later ones would only repeat the damage and hide where it
        // began.
        if (HasFailure())
            FAIL() << "at step " << i;
    }
    ExpectSameAsModel();
}

INSTANTIATE_TEST_SUITE_P(Orders, PackDirectoryOrderTest, ::testing::ValuesIn(_CASES),
                         [](const ::testing::TestParamInfo<OrderCase>& info) {
                             // GoogleTest takes only letters, digits and underscores in these
                             // names, so spaces and commas are replaced. The cast is needed
                             // because isalnum is undefined for negative values.
                             std::string label;
                             for (const char* at = info.param.mLabel; *at != 0; at++)
                                 label += isalnum((unsigned char) *at) ? *at : '_';
                             return label;
                         });

TEST(PackDirectoryTest, NamesUnderTheLogicNameAreStoredWithoutItAndInOrder)
{
    PackDirectory directory;
    directory.SetLogicName(L"vk");
    PackEntry extent = {};
    for (unsigned int i = 0; i < 400; i++)
    {
        // 37 and 400 share no factor, so each number from 0 to 399 comes once. An even i gives an
        // even number, so the names under the logic name are a0, a2 and so on up to a398, and the
        // rest are b1 to b399.
        const std::wstring number = std::to_wstring(i * 37 % 400);
        extent.mRecordOffset = 16 + i;
        ASSERT_TRUE(directory.AddEntry((i % 2 == 0 ? L"VK\\A" + number : L"b" + number).c_str(), extent));
    }
    const PackEntry* stripped = directory.FindEntry(L"a74");
    ASSERT_NE(nullptr, stripped);
    EXPECT_EQ(1u, stripped->mHadPrefix);
    // The item size counts the stripped prefix as well: three units of "vk\" and three of "a74",
    // with 38 fixed bytes, make 50.
    EXPECT_EQ(2u * 6 + 38, stripped->mItemSize);
    // Look-ups take the stored name; FindEntry does not strip the prefix itself.
    EXPECT_EQ(nullptr, directory.FindEntry(L"vk\\a74"));
    // Empty at first, and so below every stored name.
    std::wstring previous;
    directory.ForEachEntry([&previous](const PackEntry& entry) {
        EXPECT_LT(previous, std::wstring(entry.mName));
        previous = entry.mName;
        return _true;
    });
    EXPECT_EQ(400u, directory.GetEntryNumber());
}
