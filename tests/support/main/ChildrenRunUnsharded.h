#pragma once

#include <QtGlobal>

#include <gtest/gtest.h>

namespace nuvora::test {

// A run split into shards (GTEST_TOTAL_SHARDS, GTEST_SHARD_INDEX) clears those
// variables once gtest has picked this process's share, so that a child running a
// test program again for a case of its own runs that case instead of a share of it.
class ChildrenRunUnsharded : public ::testing::EmptyTestEventListener {
public:
    static void install() { ::testing::UnitTest::GetInstance()->listeners().Append(new ChildrenRunUnsharded); }

private:
    // Called after the printer has noted the shard.
    void OnTestIterationStart(const ::testing::UnitTest &, int) override
    {
        qunsetenv("GTEST_TOTAL_SHARDS");
        qunsetenv("GTEST_SHARD_INDEX");
    }
};

} // namespace nuvora::test
