// korvalin's command line as a new user meets it: wrong values are refused
// with one clear line and exit code 2, failures exit 1, and what the game
// does without an end says so.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>

#include "app/program_run.h"
#include "support/scratch_saves.h"

namespace korvalin {
namespace {

const std::string kProgram = KORVALIN_PROGRAM;
const std::string kFixtureAssets = KORVALIN_FIXTURE_ASSETS;

struct Case {
    const char* name;
    std::string arguments;  // shell words after the program and its save folder
    int status;
    const char* output;  // a pattern the output must hold
    std::string environment = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER";
};

class CommandLine : public ::testing::TestWithParam<Case> {
protected:
    test::ScratchSaves saves{"korvalin-cli"};
};

TEST_P(CommandLine, AnswersAsExpected) {
    const Case& c = GetParam();
    const auto run = test::run_program(c.environment + " '" + kProgram + "' --save-dir '" + saves.path().string() +
                                       "' " + c.arguments);
    EXPECT_EQ(run.status, c.status) << run.output;
    EXPECT_TRUE(std::regex_search(run.output, std::regex(c.output))) << "wanted /" << c.output << "/ in:\n"
                                                                     << run.output;
}

const Case kCases[] = {
    // Numbers that are not frame counts, levels or seeds.
    {"FramesNegative", "--headless --frames -1", 2, R"(--frames: frames are 1 to 100000000, not "-1")"},
    {"FramesBeyond64Bits", "--headless --frames 18446744073709551616", 2,
     R"(frames are 1 to 100000000, not "18446744073709551616")"},
    {"FramesExponent", "--headless --frames 1e23", 2, R"(frames are 1 to 100000000, not "1e23")"},
    {"FramesZero", "--headless --frames 0", 2, R"(frames are 1 to 100000000, not "0")"},
    {"LevelZero", "--headless --autoplay --level 0", 2, R"(--level: levels are 1 to 50, not "0"\n)"},
    {"LevelNegative", "--headless --autoplay --level -1", 2, R"(levels are 1 to 50, not "-1")"},
    {"LevelNotANumber", "--level abc", 2, R"(levels are 1 to 50, not "abc")"},
    {"LevelTooHigh", "--level 51", 2, R"(levels are 1 to 50, not "51")"},
    {"SeedNegative", "--headless --frames 1 --seed -5", 2, R"(--seed: a seed is a whole number)"},
    // A wrong command line names where help is and does nothing.
    {"UnknownOption", "--no-such-option", 2, R"(--no-such-option[^\n]*\nRun 'korvalin --help' for the options\.)"},
    {"ScreenshotHeadless", "--headless --screenshot shot.png", 2, R"(--headless excludes --screenshot)"},
    {"LevelAndScene", "--level 2 --scene Builder", 2, R"(excludes)"},
    {"HeadlessAutoplayFrames", "--headless --autoplay --frames 10", 2,
     R"(plays the level to its end; leave out --frames)"},
    {"WindowSize", "--window 12x", 2, R"(--window: needs WIDTHxHEIGHT)"},
    // A match's room is for the autoplay, which then plays no level.
    {"RoomWithoutAutoplay", "--headless --room duel", 2, R"(--room names the room of an --autoplay match)"},
    {"RoomAndLevel", "--headless --autoplay --room duel --level 2", 2, R"(excludes)"},
    // What was typed is echoed safely: no raw line break or invalid UTF-8.
    {"SceneWithControlCharacters", "--headless --frames 1 --scene \"$(printf 'Menu\\nrm\\377')\"", 2,
     R"(--scene: a scene name is a word like Hauptmenue, not "Menu\\nrm\\xff"\n)"},
    {"SceneTooLong", "--headless --frames 1 --scene " + std::string(200, 'x'), 2,
     R"(not "x{60}"\.\.\. \(200 bytes in all\))"},
    // An unknown scene lists the scenes there are.
    {"UnknownScene", "--headless --frames 1 --scene Hauptmenu", 2,
     R"(there is no scene "Hauptmenu"; the scenes are 1\.Szene, Hauptmenue, Builder, Einstellung, Lobby, Game, Level1 to Level50)"},
    // A level the data folder lacks: the same words headless, watched and in a window.
    {"MissingLevelHeadless", "--headless --frames 1 --level 3 --assets '" + kFixtureAssets + "'", 2,
     R"(^korvalin: there is no level 3 in the data folder [^\n]*\n$)"},
    {"MissingLevelAutoplay", "--headless --autoplay --level 3 --assets '" + kFixtureAssets + "'", 2,
     R"(^korvalin: there is no level 3 in the data folder [^\n]*\n$)"},
    // The save folder is never guessed.
    {"EmptySaveDir", "--save-dir '' --headless --frames 1", 2, R"(--save-dir: needs a folder name, not "")"},
    // Without a display: exit 1, pointing to xvfb-run and to --headless.
    {"NoDisplay", "--frames 1 --assets '" + kFixtureAssets + "' --scene WindowDemo", 1,
     R"(no display to open a window on[^\n]*xvfb-run[^\n]*--headless)"},
    // Help and version end at once with 0.
    {"Help", "--help", 0, R"(Exit status:\n  0  done[^\n]*\n  1  a failure[^\n]*\n  2  a wrong command line)"},
    {"HelpListsScenes", "--help", 0, R"(Scenes:\n  1\.Szene, Hauptmenue, [^\n]* and Level1 to Level50)"},
    {"Version", "--version", 0, R"(^korvalin [0-9]+\.[0-9]+\n$)"},
    // A level to start in without the autoplay is played, not ignored.
    {"LevelWithoutAutoplay", "--headless --frames 2 --level 4", 0, R"(^$)"},
};
INSTANTIATE_TEST_SUITE_P(Korvalin, CommandLine, ::testing::ValuesIn(kCases), test::CaseName{});

// The environment: no per-user folder to put the save file in.
TEST(CommandLineEnvironment, NoHomeAndNoDataHomeIsRefused) {
    const auto run = test::run_program("env -u HOME -u XDG_DATA_HOME '" + kProgram + "' --headless --frames 1");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("neither XDG_DATA_HOME nor HOME is set to an absolute path; start with --save-dir DIR"),
              std::string::npos)
        << run.output;
}

// --headless alone says what it does and how to stop it, runs until
// interrupted, and ends cleanly then.
TEST(CommandLineEnvironment, HeadlessWithoutFramesSaysHowToStop) {
    test::ScratchSaves saves{"korvalin-cli"};
    const auto run = test::run_program("'" + kProgram + "' --headless --save-dir '" + saves.path().string() + "'", 3);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("running headless in real time until stopped (Ctrl+C)"), std::string::npos) << run.output;
}

// Under a file size limit (ulimit -f, here 4 KiB: less than the save file
// needs) a write past it would end the program with SIGXFSZ. The game and
// the scenario runner go on and say what they say for a full disk.
TEST(CommandLineEnvironment, AFileSizeLimitReadsAsAFullDisk) {
    test::ScratchSaves saves{"korvalin-cli"};
    const std::string folder = saves.path().string();
    {
        std::ofstream script(saves.path() / "coin.sim");
        script << "store set Coin int 5\nexpect key Coin int 5\n";
    }
    const std::string runs[] = {
        "'" + kProgram + "' --headless --frames 5 --save-dir '" + folder + "/game'",
        "'" KORVALIN_SIM_PROGRAM "' --save-dir '" + folder + "/sim' '" + folder + "/coin.sim'",
    };
    for (const std::string& command : runs) {
        const auto run = test::run_program("bash -c \"ulimit -f 4; exec " + command + "\"");
        EXPECT_EQ(run.status, 0) << command << "\n" << run.output;
        EXPECT_NE(run.output.find("no room on the disk: it is full or a file size limit was reached"),
                  std::string::npos)
            << command << "\n"
            << run.output;
        EXPECT_NE(run.output.find("could not be saved"), std::string::npos) << "the quit says what is lost";
    }
}

// Text as roff sets it: each dash escaped.
std::string in_roff(const std::string& text) {
    std::string out;
    for (char ch : text) out += ch == '-' ? std::string("\\-") : std::string(1, ch);
    return out;
}

// Each program's man page comes from the option list --help shows: every
// option of the one is in the other, and both carry the version.
TEST(ManPages, ListEveryOptionOfTheHelp) {
    for (const std::string program : {KORVALIN_PROGRAM, KORVALIN_SERVER_PROGRAM, KORVALIN_SIM_PROGRAM}) {
        const auto help = test::run_program("'" + program + "' --help");
        const auto man = test::run_program("'" + program + "' --help-man");
        const auto version = test::run_program("'" + program + "' --version");
        ASSERT_EQ(help.status, 0) << help.output;
        ASSERT_EQ(man.status, 0) << man.output;
        ASSERT_EQ(version.status, 0) << version.output;
        const std::string version_in_roff = in_roff(version.output.substr(0, version.output.size() - 1));
        EXPECT_NE(man.output.find(".TH "), std::string::npos) << program;
        EXPECT_NE(man.output.find(version_in_roff), std::string::npos) << program << " " << version_in_roff;
        const std::regex option(R"(--([a-z][a-z-]*))");
        int options = 0;
        for (auto it = std::sregex_iterator(help.output.begin(), help.output.end(), option);
             it != std::sregex_iterator(); ++it) {
            // As the man page sets an option: in bold.
            EXPECT_NE(man.output.find("\\fB" + in_roff((*it)[0].str())), std::string::npos)
                << program << " " << (*it)[0].str();
            ++options;
        }
        EXPECT_GT(options, 3) << program;
    }
}

}  // namespace
}  // namespace korvalin
