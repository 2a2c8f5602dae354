/*
 * Turns a script file into a tally of passes and failures by feeding it line by line to a Session.
 * A line is split into tokens, may pick an instance by its prefix, and then names a command that
 * gets the remaining tokens as arguments. An exception from a line ends the script as one failure,
 * while a failed check just adds to the tally and lets the next line run.
 */
#include "sim/runner.h"

#include <fmt/format.h>

#include <fstream>
#include <string>

#include "platform/core/engine.h"
#include "sim/commands.h"
#include "sim/script_error.h"
#include "sim/tokenizer.h"

namespace korvalin::sim {

namespace {

std::string trimmed(const std::string& line) {
    const auto first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const auto last = line.find_last_not_of(" \t\r");
    return line.substr(first, last - first + 1);
}

// "A:" before a command: the line acts on instance A.
std::size_t select_instance(Session& session, const std::vector<Token>& tokens) {
    // run_script skips blank lines, so there is at least one token here.
    const Token& first = tokens.front();
    if (first.quoted || first.text.size() < 2 || first.text.back() != ':') return 0;
    const std::string name = first.text.substr(0, first.text.size() - 1);
    if (!session.select(name))
        throw ScriptError(fmt::format("no instance \"{}\"; declare it first with: instance {}", name, name));
    if (tokens.size() < 2) throw ScriptError(fmt::format("nothing for instance {} to do", name));
    return 1;
}

void run_line(Session& session, const std::string& line) {
    const std::vector<Token> tokens = tokenize(line);
    const std::size_t at = select_instance(session, tokens);
    struct BackToOwn {
        // The destructor also runs when the command throws, so a prefix lasts for one line.
        Session& s;
        ~BackToOwn() { s.select_own(); }
    } back{session};
    const Command command = tokens[at].quoted ? nullptr : find_command(tokens[at].text);
    if (!command)
        throw ScriptError(fmt::format("unknown command \"{}\"; the commands are {}", tokens[at].text,
                                      fmt::join(command_names(), ", ")));
    Args args(tokens, at + 1);
    command(session, args);
    session.check_random();
}

}  // namespace

Totals run_script(const std::filesystem::path& script, const SimOptions& options, std::ostream& out) {
    const std::string label = script.string();
    std::error_code ec;
    std::ifstream in(script);
    // On Linux a directory can open as a stream and would then pass for a script without lines.
    if (!in || std::filesystem::is_directory(script, ec)) {
        out << "ERROR " << label << ": cannot open the script\n";
        return {0, 1};
    }
    std::unique_ptr<Session> session;
    try {
        session = std::make_unique<Session>(options, script, label, out);
    } catch (const std::exception& e) {
        out << "ERROR " << label << ": cannot start the game: " << e.what() << '\n';
        return {0, 1};
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // Left in place, the mark would stick to the first word and hide a leading #.
        if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);  // a byte-order mark
        if (is_comment_or_blank(line)) continue;
        // The trimmed text is for messages; the untrimmed line is tokenized, so columns in quote
        // errors count the indentation.
        session->begin_line(number, trimmed(line));
        try {
            run_line(*session, line);
        } catch (const std::exception& e) {
            // ScriptError, and the engine's own refusals (a scene file that does not load).
            session->unrunnable(e.what());
            break;
        }
    }
    // This can add failures, so it runs before the tally is read, and after a stopped script too.
    session->finish();
    if (const std::size_t left = session->engine().random().queued())
        out << fmt::format("note {}: {} queued random value(s) were never drawn\n", label, left);
    return {session->passed(), session->failed()};
}

}  // namespace korvalin::sim
