// The data set's reading lists keep every reading in order and in place across their blocks.
#include "data/Logger.h"
#include "data/ReadingList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ReadingList, HoldsEveryReadingInOrderAcrossBlocks)
{
    using List = coReadingList<rsMeasurementInfo>;
    // The counts sit on both sides of one and two block boundaries, so partial, exactly full and
    // spilled-over last blocks are all walked.
    constexpr std::size_t kBlock = List::kBlockSize;
    for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{17}, kBlock - 1, kBlock, kBlock + 1,
                                    2 * kBlock + 3}) {
        List list;
        for (std::size_t k = 0; k < count; ++k)
            list.push_back({static_cast<std::time_t>(k), static_cast<double>(k) / 4, static_cast<unsigned>(k % 7)});
        ASSERT_EQ(list.size(), count);
        EXPECT_EQ(list.empty(), count == 0);
        std::size_t k = 0;
        for (const rsMeasurementInfo& info : list) {
            ASSERT_EQ(info.Time, static_cast<std::time_t>(k)) << count;
            EXPECT_EQ(info.Power, static_cast<double>(k) / 4);
            EXPECT_EQ(info.Status, k % 7);
            ++k;
        }
        EXPECT_EQ(k, count);
        if (count == 0)
            continue;
        EXPECT_EQ(list.front().Time, 0);
        EXPECT_EQ(list.back().Time, static_cast<std::time_t>(count - 1));

        // Full blocks stay where they are while the list grows; the growing last one may move.
        List copy = list;
        std::vector<const rsMeasurementInfo*> places;
        for (std::size_t j = 0; j < count; ++j)
            places.push_back(&copy[j]);
        // Appending a whole block forces growth. Only readings in full blocks, count - count %
        // kBlock of them, must keep their address; for a count of kBlock + 1, the first kBlock are
        // checked.
        for (std::size_t j = 0; j < kBlock; ++j)
            copy.push_back({-2, 0, 0});
        for (std::size_t j = 0; j < count - count % kBlock; ++j)
            ASSERT_EQ(places[j], &copy[j]) << count << " " << j;
        // Assigning list again gives an independent copy: growing it leaves list's last reading as
        // it was.
        copy = list;
        copy.push_back({-1, 0, 0});
        ASSERT_EQ(copy.size(), count + 1);
        EXPECT_EQ(copy[count / 2].Time, list[count / 2].Time);
        EXPECT_EQ(copy.back().Time, -1);
        EXPECT_EQ(list.back().Time, static_cast<std::time_t>(count - 1));

        // A cleared list must take new readings starting from index 0.
        list.clear();
        EXPECT_TRUE(list.empty());
        list.push_back({5, 0, 0});
        EXPECT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].Time, 5);
    }
}

TEST(ReadingList, SpliceAppendsEveryReadingInOrder)
{
    // A list of whole blocks takes the other list's blocks over as they are; any other copies.
    using List = coReadingList<rsMeasurementInfo>;
    constexpr std::size_t kBlock = List::kBlockSize;
    // Times run upward from from, so a correct splice reads 0, 1, 2 and so on throughout the
    // result.
    const auto make = [](std::size_t from, std::size_t count) {
        List list;
        list.reserve(count);
        for (std::size_t k = from; k < from + count; ++k)
            list.push_back({static_cast<std::time_t>(k), 0, 0});
        return list;
    };
    const struct {
        std::size_t head;
        std::size_t tail;
        bool moves;
    } cases[] = {{0, 5, true}, {kBlock, 2 * kBlock + 3, true}, {2 * kBlock, 1, true}, {3, kBlock + 1, false},
                 {kBlock + 1, kBlock, false}, {7, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.head << " + " << c.tail);
        List list = make(0, c.head);
        List tail = make(c.head, c.tail);
        const rsMeasurementInfo* first = c.tail > 0 ? &tail[0] : nullptr;
        list.splice(std::move(tail));
        // The source is empty afterwards whether its blocks were taken over or copied.
        EXPECT_TRUE(tail.empty());
        ASSERT_EQ(list.size(), c.head + c.tail);
        for (std::size_t k = 0; k < list.size(); ++k)
            ASSERT_EQ(list[k].Time, static_cast<std::time_t>(k));
        if (c.tail > 0) {
            EXPECT_EQ(&list[c.head] == first, c.moves);
        }
        // The list grows on as usual.
        list.push_back({-1, 0, 0});
        EXPECT_EQ(list.back().Time, -1);
        EXPECT_EQ(list[c.head + c.tail].Time, -1);
    }
}

} // namespace
