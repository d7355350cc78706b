#pragma once

#include <gtest/gtest.h>

#include <string>

namespace nuvora::test {

// Names each instance of a case table after the case's `name` member.
struct CaseName {
    template<typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case> &instance) const
    {
        return instance.param.name;
    }
};

} // namespace nuvora::test
