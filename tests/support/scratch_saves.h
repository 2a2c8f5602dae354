#pragma once
// Helpers the game's test fixtures share: a save folder of their own per
// fixture, and names for parameterised cases.
#include <gtest/gtest.h>

#include <string>

#include "support/temp_folder.h"

namespace korvalin::test {

// The fixtures' older name for a save folder of their own.
using ScratchSaves = TempFolder;

// Names a parameterised case after its `name` member.
struct CaseName {
    template <class P>
    std::string operator()(const ::testing::TestParamInfo<P>& p) const {
        return p.param.name;
    }
};

}  // namespace korvalin::test
