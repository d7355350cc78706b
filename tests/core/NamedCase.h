#pragma once

#include <gtest/gtest.h>

#include <string>

namespace nuvora::test {

// Names each instance of a case table after the case's `name` member.
template<typename Case>
std::string caseName(const ::testing::TestParamInfo<Case> &instance)
{
    return instance.param.name;
}

} // namespace nuvora::test
