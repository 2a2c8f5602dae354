#pragma once
// The command line every Korvalin program shares: --version, --help-man
// (the man page, made from the same option list as --help), notes shown
// below the options in both, and one convention for exit codes.
#include <CLI/CLI.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvalin::cli {

inline constexpr int kExitDone = 0;
inline constexpr int kExitFailure = 1;  // the program could not do its job
inline constexpr int kExitUsage = 2;    // a wrong command line: nothing was done

// A titled note printed below the options by --help and as a section of the
// man page ("Exit status", "Files", ...).
struct Note {
    std::string title;
    std::vector<std::string> lines;
};

struct ProgramInfo {
    std::string summary;      // the man page's one-line name ("a tower-battle game")
    std::vector<Note> notes;  // after the options; the exit status note is added to them
};

// The program's version text ("korvalin 0.1").
std::string version_line(const std::string& program);

// Adds --version and --help-man and the notes (with the exit status) to `app`,
// whose name must be the program's.
void add_program_flags(CLI::App& app, ProgramInfo info);

// Parses the command line. Nothing when the program should go on; otherwise
// the exit code, after --help, --version or --help-man (0) or a wrong
// command line (2, with one line saying what is wrong and where help is).
std::optional<int> parse(CLI::App& app, int argc, const char* const* argv);

// The man page (roff, section 6) of `app`, from its options and the notes
// as add_program_flags completed them.
std::string man_page(const CLI::App& app, const ProgramInfo& info);

}  // namespace korvalin::cli

namespace korvalin::cli {

// A check for an option that takes a whole number from `least` to `most`,
// written in plain decimal digits (no sign, no exponent); `refusal` starts
// the message ("levels are 1 to 50"), the value typed follows it.
CLI::Validator whole_number(std::uint64_t least, std::uint64_t most, std::string refusal);

// Prints "program: message" and where help is; returns kExitUsage.
int usage_error(const CLI::App& app, const std::string& message);

// Under a file size limit (ulimit -f) a write past it would end the program
// with SIGXFSZ; with the signal ignored the write fails with EFBIG instead,
// and the program says so as it does for a full disk. Call first in main.
void fail_writes_past_the_file_size_limit();

}  // namespace korvalin::cli
