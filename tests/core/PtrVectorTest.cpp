/*
 * Exercises a growable array holding either pointers or small records: growth in steps of 20,
 * order after insertions and removals, search by pointer or id, the state after a move, and the
 * debug index assertions. The pointer tests build a vector with Make or Append and read it back
 * through Entries, so the whole content is compared at once. Their pointers serve as identities
 * into a shared pool. The record tests need no fixture and check fields or the object pointer that
 * Find returns.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/PtrVector.h"

namespace {

// Entries are pointers into a small pool, so tests can name them a, b, c...
class PtrVectorTest : public ::testing::Test {
protected:
    int pool[100] = {};
    int* a = &pool[0];
    int* b = &pool[1];
    int* c = &pool[2];
    int* d = &pool[3];
    int* e = &pool[4];

    // Reads through Count and At only, so a comparison checks the length and the order together.
    static std::vector<int*> Entries(const PtrVector<int*>& v)
    {
        std::vector<int*> out;
        for (int32_t i = 0; i < v.Count(); ++i) out.push_back(v.At(i));
        return out;
    }
    PtrVector<int*> Make(std::initializer_list<int*> entries)
    {
        PtrVector<int*> v;
        for (int* p : entries) v.Append(p);
        return v;
    }
};

}  // namespace

TEST_F(PtrVectorTest, StartsEmptyWithCapacity20)
{
    PtrVector<int*> v;
    EXPECT_EQ(v.Count(), 0);
    EXPECT_EQ(v.Capacity(), 20);
}

TEST_F(PtrVectorTest, GrowsBy20AndKeepsOrder)
{
    PtrVector<int*> v;
    std::vector<int*> expected;
    // Indexed by i / 20: the 20th entry (i = 19) still fits in 20, and the 21st (i = 20) brings
    // 40. Growth waits for an entry that finds the storage full.
    const int32_t capacityAfter[] = {20, 40, 60};
    for (int32_t i = 0; i < 60; ++i) {
        v.Append(&pool[i]);
        expected.push_back(&pool[i]);
        EXPECT_EQ(v.Capacity(), capacityAfter[i / 20]) << "after " << i + 1 << " entries";
    }
    v.Append(&pool[60]);
    expected.push_back(&pool[60]);
    EXPECT_EQ(v.Capacity(), 80);
    EXPECT_EQ(Entries(v), expected);
}

TEST_F(PtrVectorTest, InsertAt)
{
    struct Case {
        int32_t index;
        std::vector<int*> expected;
    };
    const Case cases[] = {{0, {e, a, b}}, {1, {a, e, b}}, {2, {a, b, e}}};
    for (const Case& test : cases) {
        PtrVector<int*> v = Make({a, b});
        v.InsertAt(test.index, e);
        EXPECT_EQ(Entries(v), test.expected) << "index " << test.index;
    }
}

TEST_F(PtrVectorTest, InsertAtWhenFullGrowsAndShifts)
{
    PtrVector<int*> v;
    for (int32_t i = 0; i < 20; ++i) v.Append(&pool[i]);
    // All 20 places are taken, so this insertion must both grow and shift: the old entry 5 moves
    // to 6 and the last from 19 to 20.
    v.InsertAt(5, e);
    EXPECT_EQ(v.Count(), 21);
    EXPECT_EQ(v.Capacity(), 40);
    EXPECT_EQ(v.At(5), e);
    EXPECT_EQ(v.At(6), &pool[5]);
    EXPECT_EQ(v.At(20), &pool[19]);
}

TEST_F(PtrVectorTest, AppendOfOwnEntryWhileGrowing)
{
    // The entry passed in lives in the storage that growth replaces.
    PtrVector<int*> v;
    for (int32_t i = 0; i < 20; ++i) v.Append(&pool[i]);
    // At returns a reference into the full storage, so the value has to be read before that
    // storage is given up.
    v.Append(v.At(3));
    EXPECT_EQ(v.At(20), &pool[3]);
}

TEST_F(PtrVectorTest, RemoveAtAndRemoveFirst)
{
    PtrVector<int*> v = Make({a, b, c, d});
    v.RemoveAt(1);
    EXPECT_EQ(Entries(v), (std::vector<int*>{a, c, d}));
    // The first removal closed the gap, so index 2 is now d, the last entry.
    v.RemoveAt(2);
    EXPECT_EQ(Entries(v), (std::vector<int*>{a, c}));
    v.RemoveFirst();
    EXPECT_EQ(Entries(v), (std::vector<int*>{c}));
    v.RemoveFirst();
    EXPECT_EQ(v.Count(), 0);
    EXPECT_EQ(v.Capacity(), 20);
}

TEST_F(PtrVectorTest, NeverShrinks)
{
    PtrVector<int*> v;
    for (int32_t i = 0; i < 45; ++i) v.Append(&pool[i]);
    while (v.Count() > 0) v.RemoveFirst();
    // 45 entries took the capacity from 20 through 40 to 60, and emptying the vector gives none of
    // it back.
    EXPECT_EQ(v.Capacity(), 60);
    v.Append(a);
    EXPECT_EQ(Entries(v), (std::vector<int*>{a}));
}

TEST_F(PtrVectorTest, RemoveTakesFirstEqualPointer)
{
    PtrVector<int*> v = Make({a, b, c, b});
    // Takes the b at index 1; the later one stays behind c until the second successful call.
    EXPECT_TRUE(v.Remove(b));
    EXPECT_EQ(Entries(v), (std::vector<int*>{a, c, b}));
    EXPECT_FALSE(v.Remove(d));
    EXPECT_EQ(Entries(v), (std::vector<int*>{a, c, b}));
    EXPECT_TRUE(v.Remove(b));
    EXPECT_FALSE(v.Remove(b));
    EXPECT_EQ(Entries(v), (std::vector<int*>{a, c}));
}

TEST_F(PtrVectorTest, RemoveComparesIdentityNotPointee)
{
    // Equal values behind different pointers: a search comparing the integers would remove a
    // instead of b.
    pool[0] = 7;
    pool[1] = 7;
    PtrVector<int*> v = Make({a, b});
    EXPECT_TRUE(v.Remove(b));
    EXPECT_EQ(Entries(v), (std::vector<int*>{a}));
}

TEST_F(PtrVectorTest, AtGivesAReference)
{
    PtrVector<int*> v = Make({a, b});
    v.At(1) = c;
    EXPECT_EQ(Entries(v), (std::vector<int*>{a, c}));
}

TEST_F(PtrVectorTest, MoveLeavesSourceEmptyAndUsable)
{
    PtrVector<int*> source = Make({a, b});
    PtrVector<int*> target(std::move(source));
    EXPECT_EQ(Entries(target), (std::vector<int*>{a, b}));
    EXPECT_EQ(source.Count(), 0);  // NOLINT(bugprone-use-after-move): defined as empty
    source.Append(c);
    EXPECT_EQ(Entries(source), (std::vector<int*>{c}));
}

TEST(PtrVectorRecords, FindAnswersFirstMatchingObject)
{
    int objects[3] = {};
    PtrVector<ResourceRecord> cache;
    EXPECT_EQ(cache.Find(108), nullptr);
    cache.Append({108, u"GIF", &objects[0]});
    cache.Append({150, u"PTMOD", &objects[1]});
    // Shares id 108 with the first record but has another type. Find goes by id alone and the
    // earliest record wins, so this one is reached only after RemoveFirst.
    cache.Append({108, u"JPEG", &objects[2]});
    EXPECT_EQ(cache.Find(108), &objects[0]);
    EXPECT_EQ(cache.Find(150), &objects[1]);
    EXPECT_EQ(cache.Find(999), nullptr);
    cache.RemoveFirst();
    EXPECT_EQ(cache.Find(108), &objects[2]);
    EXPECT_EQ(cache.At(0).type, std::u16string_view(u"PTMOD"));
}

TEST(PtrVectorRecords, InlineRecordsSurviveGrowth)
{
    struct Event {
        int32_t kind, x, y, tick;
    };
    PtrVector<Event> queue;
    // 25 records pass the first capacity of 20, so the earlier ones must be carried into larger
    // storage; checking the first and last fields shows that whole records arrive.
    for (int32_t i = 0; i < 25; ++i) queue.Append({i, i * 2, i * 3, i * 4});
    ASSERT_EQ(queue.Count(), 25);
    for (int32_t i = 0; i < 25; ++i) {
        EXPECT_EQ(queue.At(i).kind, i);
        EXPECT_EQ(queue.At(i).tick, i * 4);
    }
}

#ifndef NDEBUG
// Built only without NDEBUG, as the assertions vanish otherwise. Each statement dies in a child
// process, so v stays empty for the next one.
TEST(PtrVectorDeathTest, IndicesAreAsserted)
{
    PtrVector<int*> v;
    EXPECT_DEATH(v.At(0), "index out of range");
    EXPECT_DEATH(v.RemoveFirst(), "remove index");
    // Inserting at Count() is allowed and appends, so on an empty vector 1 is the lowest positive
    // index refused.
    EXPECT_DEATH(v.InsertAt(1, nullptr), "insert index");
}
#endif
