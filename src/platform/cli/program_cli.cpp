/*
 * Adds version, man page and closing notes to a CLI11 command line and turns the outcome of a
 * parse into an exit code. The printing flags do their work inside the parse and then throw
 * CLI::Success, which parse() catches and returns as 0. Wrong input goes through usage_error()
 * instead, and an empty optional is the one result that lets the program go on.
 */
#include "platform/cli/program_cli.h"

#include <fmt/format.h>

#include <charconv>
#include <csignal>
#include <cstdio>
#include <iostream>

#include "platform/cli/quoted.h"

namespace korvalin::cli {

namespace {

Note exit_status_note() {
    return {"Exit status",
            {fmt::format("{}  done (also after --help, --version and --help-man)", kExitDone),
             fmt::format("{}  a failure: the program could not do what was asked", kExitFailure),
             fmt::format("{}  a wrong command line: nothing was done", kExitUsage)}};
}

std::string help_footer(const std::vector<Note>& notes) {
    std::string out;
    for (const Note& note : notes) {
        out += fmt::format("\n{}:\n", note.title);
        for (const std::string& line : note.lines) out += fmt::format("  {}\n", line);
    }
    return out;
}

// Text set in roff: backslashes and dashes escaped, no line taken for a request.
std::string roff(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\') out += "\\e";
        else if (c == '-') out += "\\-";
        else out += c;
    }
    // The zero-width \& takes the first column, so ".cfg" is set as text. Only the start of the
    // string is checked, so text of several lines has to be passed in line by line.
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
    return out;
}

std::string upper(std::string text) {
    // Changes ASCII letters only, whatever the locale; the bytes of other UTF-8 characters pass
    // through untouched.
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

}  // namespace

std::string version_line(const std::string& program) { return fmt::format("{} {}", program, KORVALIN_VERSION); }

void add_program_flags(CLI::App& app, ProgramInfo info) {
    // Added before both uses below, so the footer and the copy of info held by --help-man carry
    // the same notes.
    info.notes.push_back(exit_status_note());
    app.footer(help_footer(info.notes));
    const std::string name = app.get_name();
    app.add_flag_callback(
        "--version",
        [name] {
            std::cout << version_line(name) << '\n';
            throw CLI::Success();
        },
        "Print the version and exit");
    // The page is made when the flag is met, so options added to app after this call appear in it
    // too. The callback holds app by reference, so app must stay where it is until the parse is
    // over.
    app.add_flag_callback(
        "--help-man",
        [&app, info] {
            std::cout << man_page(app, info);
            throw CLI::Success();
        },
        "Print this help as a man page (roff) and exit");
}

std::optional<int> parse(CLI::App& app, int argc, const char* const* argv) {
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help, --version and --help-man end the parse as a success.
        if (e.get_exit_code() == 0) return app.exit(e);
        return usage_error(app, e.what());
    }
    return std::nullopt;
}

void fail_writes_past_the_file_size_limit() { std::signal(SIGXFSZ, SIG_IGN); }

int usage_error(const CLI::App& app, const std::string& message) {
    std::fprintf(stderr, "%s: %s\nRun '%s --help' for the options.\n", app.get_name().c_str(), message.c_str(),
                 app.get_name().c_str());
    return kExitUsage;
}

CLI::Validator whole_number(std::uint64_t least, std::uint64_t most, std::string refusal) {
    // CLI11 takes an empty string from a validator as acceptance and anything else as the error
    // message.
    return CLI::Validator(
        [least, most, refusal](std::string& text) -> std::string {
            std::uint64_t value = 0;
            const char* end = text.data() + text.size();
            const auto [ptr, ec] = std::from_chars(text.data(), end, value);
            const bool digits_only = !text.empty() && text[0] != '-' && text[0] != '+';
            // With limits 1 and 50, "50" passes and "51" fails the range. "5x" and "1e3" stop
            // before the end of the text, and a number beyond 64 bits sets ec, so it cannot wrap
            // round into the range.
            if (digits_only && ec == std::errc{} && ptr == end && value >= least && value <= most) return {};
            return fmt::format("{}, not {}", refusal, quoted_input(text));
        },
        "");
}

std::string man_page(const CLI::App& app, const ProgramInfo& info) {
    const std::string name = app.get_name();
    std::string out = fmt::format(".TH {} 6 \"\" \"{}\" \"Korvalin\"\n", upper(name), roff(version_line(name)));
    out += fmt::format(".SH NAME\n{} \\- {}\n", roff(name), roff(info.summary));
    out += fmt::format(".SH SYNOPSIS\n.B {}\n[\\fIOPTIONS\\fR]", roff(name));
    for (const CLI::Option* opt : app.get_options([](const CLI::Option* o) { return o->get_positional(); }))
        out += fmt::format(" \\fI{}\\fR...", roff(opt->get_name(true)));
    out += "\n.SH DESCRIPTION\n";
    // Split first, so that roff() sees the start of each line and can guard it.
    for (const std::string& line : CLI::detail::split(app.get_description(), '\n')) out += roff(line) + "\n";
    out += ".SH OPTIONS\n";
    for (const CLI::Option* opt : app.get_options()) {
        std::string names = opt->get_name(opt->get_positional(), true);
        std::string heading;
        // An option's names come as one comma-separated text: "-h,--help" becomes two bold names
        // with ", " between them.
        for (const std::string& n : CLI::detail::split(names, ','))
            heading += (heading.empty() ? "" : ", ") + fmt::format("\\fB{}\\fR", roff(n));
        // Flags take no value, so their type size is 0 and no value name follows them.
        if (!opt->get_positional() && opt->get_type_size_max() > 0 && !opt->get_type_name().empty())
            heading += fmt::format(" \\fI{}\\fR", roff(opt->get_type_name()));
        // .TP takes the next line as the hanging tag and the text after it as the indented body,
        // so the heading must stay on one line.
        out += fmt::format(".TP\n{}\n{}", heading, roff(opt->get_description()));
        if (!opt->get_default_str().empty()) out += fmt::format(" (default: {})", roff(opt->get_default_str()));
        out += "\n";
    }
    for (const Note& note : info.notes) {
        out += fmt::format(".SH {}\n", upper(note.title));
        // Without .br, roff would fill the note's lines together into one paragraph.
        for (const std::string& line : note.lines) out += fmt::format("{}\n.br\n", roff(line));
    }
    return out;
}

}  // namespace korvalin::cli
