// korvalin records a headless autoplay run, and --headless --replay checks
// the file: 0 and the result when it ends as recorded, 1 with the reason
// for a file it cannot play.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/program_run.h"
#include "support/scratch_saves.h"

namespace korvalin {
namespace {

const std::string kProgram = KORVALIN_PROGRAM;

TEST(ReplayProgram, ARecordedAutoplayRunChecksAsRecordedAndADamagedCopyIsRefused) {
    test::ScratchSaves saves{"korvalin-replay-cli"};
    const std::string dir = saves.path().string();
    const auto file = saves.path() / "level3.krr";
    const auto recorded = test::run_program("'" + kProgram + "' --headless --autoplay --level 3 --seed 9 --save-dir '" +
                                            dir + "' --record '" + file.string() + "'");
    ASSERT_EQ(recorded.status, 0) << recorded.output;
    EXPECT_NE(recorded.output.find("(" + std::to_string(std::filesystem::file_size(file)) + " bytes)"),
              std::string::npos)
        << recorded.output;

    const auto checked = test::run_program("'" + kProgram + "' --headless --replay '" + file.string() + "'");
    EXPECT_EQ(checked.status, 0) << checked.output;
    EXPECT_NE(checked.output.find("level 3: "), std::string::npos) << checked.output;
    EXPECT_NE(checked.output.find(", as recorded"), std::string::npos) << checked.output;

    std::filesystem::resize_file(file, std::filesystem::file_size(file) - 1);
    const auto cut = test::run_program("'" + kProgram + "' --headless --replay '" + file.string() + "'");
    EXPECT_EQ(cut.status, 1) << cut.output;
    EXPECT_NE(cut.output.find("cannot be played"), std::string::npos) << cut.output;
}

TEST(ReplayProgram, ReplayAndRecordAskForTheirRuns) {
    for (const std::string& arguments :
         {std::string("--replay x.krr"), std::string("--headless --replay x.krr --level 2"),
          std::string("--headless --record x.krr")}) {
        const auto run = test::run_program("'" + kProgram + "' " + arguments);
        EXPECT_EQ(run.status, 2) << arguments << "\n" << run.output;
    }
}

}  // namespace
}  // namespace korvalin
