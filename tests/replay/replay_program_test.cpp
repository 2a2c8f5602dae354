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

// The build must define both macros as paths to the built programs. The tests start each program
// as its own process and judge it by exit status and printed text alone.
const std::string kProgram = KORVALIN_PROGRAM;
const std::string kSim = KORVALIN_SIM_PROGRAM;

// The stream closes as the function returns, so the text is written out before a program is
// started on the file. Nothing is added at the end: a script that needs a final newline carries it
// in its text.
void write_text(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
}

// The same file is checked twice with the same command, once whole and once a byte shorter, so the
// different outcome can only come from the missing byte.
TEST(ReplayProgram, ARecordedAutoplayRunChecksAsRecordedAndADamagedCopyIsRefused) {
    test::ScratchSaves saves{"korvalin-replay-cli"};
    const std::string dir = saves.path().string();
    const auto file = saves.path() / "level3.krr";
    const auto recorded = test::run_program("'" + kProgram + "' --headless --autoplay --level 3 --seed 9 --save-dir '" +
                                            dir + "' --record '" + file.string() + "'");
    // A failed recording ends the test here, since file_size below throws when the file does not
    // exist.
    ASSERT_EQ(recorded.status, 0) << recorded.output;
    // The size is read from the disk after the recorder has exited, so the number it printed has
    // to match the finished file: 5120 bytes must appear as "5120 bytes)".
    std::string size_note = std::to_string(std::filesystem::file_size(file));
    size_note += " bytes)";
    EXPECT_NE(recorded.output.find(size_note), std::string::npos) << recorded.output;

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
    // Status 2 marks arguments that do not go together, apart from the 1 given for a file that
    // cannot be played. No x.krr is created here, so a 1 would suggest the program had gone on to
    // the file.
    for (const std::string& arguments :
         {std::string("--headless --replay x.krr --level 2"), std::string("--headless --record x.krr"),
          std::string("--headless --replay x.krr --frames 10"), std::string("--export-replay x.krr --headless")}) {
        // The arguments stay outside the quotes so that they are split into separate words.
        const auto run = test::run_program("'" + kProgram + "' " + arguments);
        EXPECT_EQ(run.status, 2) << arguments << "\n" << run.output;
    }
}

// Watching a file in the window: one that cannot be played is refused before
// any window opens (so here, with no display, the reason is the file's).
TEST(ReplayProgram, AReplayThatCannotBePlayedOpensNoWindow) {
    test::ScratchSaves saves{"korvalin-replay-watch"};
    const auto file = saves.path() / "not-a-replay.krr";
    write_text(file, "KRVLRPLY but nothing after it");
    // Two ways to fail: a file that is there with the wrong content, and one that was never
    // created.
    for (const std::filesystem::path& path : {file, saves.path() / "missing.krr"}) {
        // Both display variables are removed for this command alone, so it runs without a display
        // even on a desktop. There is no --headless, so the program is on its way to a window when
        // it meets the file.
        const auto run = test::run_program("env -u DISPLAY -u WAYLAND_DISPLAY '" + kProgram + "' --save-dir '" +
                                           saves.path().string() + "' --replay '" + path.string() + "'");
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find(path.filename().string()), std::string::npos) << run.output;
        // The output names the file, so neither file name here may contain the word looked for.
        EXPECT_EQ(run.output.find("display"), std::string::npos) << run.output;
    }
}

// The newest replay kept beside the save is exported to a file of the
// player's choosing, which another copy plays.
TEST(ReplayProgram, TheNewestKeptReplayIsExportedAndPlaysElsewhere) {
    test::ScratchSaves saves{"korvalin-replay-export"};
    const std::string dir = saves.path().string();
    // Run before anything is recorded: the export has to fail with its own message while there is
    // nothing to pick from.
    const auto none = test::run_program("'" + kProgram + "' --save-dir '" + dir + "' --export-replay '" + dir +
                                        "/shared.krr'");
    EXPECT_EQ(none.status, 1) << none.output;
    EXPECT_NE(none.output.find("no replays are kept"), std::string::npos) << none.output;

    std::filesystem::create_directories(saves.path() / "Replays");
    // The recordings are made oldest first, and the numbers in their names rise too, so the newest
    // is level 3 by either measure. The differing levels let the printed "level 3: " show which
    // one was picked.
    for (const auto& [level, kept] : {std::pair{"2", "000001-level02.krr"}, std::pair{"3", "000002-level03.krr"}}) {
        const auto recorded = test::run_program("'" + kProgram + "' --headless --autoplay --level " + level +
                                                " --save-dir '" + dir + "' --record '" + dir + "/Replays/" + kept +
                                                "'");
        ASSERT_EQ(recorded.status, 0) << recorded.output;
    }
    const auto exported = test::run_program("'" + kProgram + "' --save-dir '" + dir + "' --export-replay '" + dir +
                                            "/shared.krr'");
    ASSERT_EQ(exported.status, 0) << exported.output;
    EXPECT_NE(exported.output.find("level 3: "), std::string::npos) << exported.output;
    // Only the exported file is named, without the save directory, and it has to give the same
    // level that the export reported.
    const auto checked = test::run_program("'" + kProgram + "' --headless --replay '" + dir + "/shared.krr'");
    EXPECT_EQ(checked.status, 0) << checked.output;
    EXPECT_NE(checked.output.find("level 3: "), std::string::npos) << checked.output;
}

// A recorded run becomes a scenario: the runner's replay line plays it as a
// check, and the lines after it see the level as it ended.
TEST(ReplayProgram, TheScenarioRunnerPlaysAReplayAsACheck) {
    test::ScratchSaves saves{"korvalin-replay-sim"};
    const std::string dir = saves.path().string();
    const auto recorded = test::run_program("'" + kProgram + "' --headless --autoplay --level 3 --seed 4 --save-dir '" +
                                            dir + "' --record '" + dir + "/report.krr'");
    ASSERT_EQ(recorded.status, 0) << recorded.output;
    // The script names the replay without a directory, while the script itself is passed by its
    // full path.
    write_text(saves.path() / "report.sim", "replay report.krr\nexpect scene Level3\n");
    const auto played = test::run_program("'" + kSim + "' '" + dir + "/report.sim'");
    EXPECT_EQ(played.status, 0) << played.output;
    // Both lines of the script count as checks, so the replay line is one of the two that pass.
    EXPECT_NE(played.output.find("2 passed, 0 failed"), std::string::npos) << played.output;

    write_text(saves.path() / "other.krr", "KRVLRPLY but not one");
    write_text(saves.path() / "broken.sim", "replay other.krr\n");
    const auto broken = test::run_program("'" + kSim + "' '" + dir + "/broken.sim'");
    // Any status but 0 will do here; the output has to show that it was an error and which file
    // caused it.
    EXPECT_NE(broken.status, 0) << broken.output;
    EXPECT_NE(broken.output.find("ERROR"), std::string::npos) << broken.output;
    EXPECT_NE(broken.output.find("other.krr"), std::string::npos) << broken.output;
}

}  // namespace
}  // namespace korvalin
