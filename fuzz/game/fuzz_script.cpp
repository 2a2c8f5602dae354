// libFuzzer target: any bytes as a scenario script, through the runner's
// parser: each line split into words, its command looked up, its words read
// as numbers, whole numbers and choices, and as a field value of every kind
// (and matched against one). Script errors are fine; nothing else may escape.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_support.h"
#include "sim/args.h"
#include "sim/commands.h"
#include "sim/field_values.h"
#include "sim/script_error.h"
#include "sim/tokenizer.h"

namespace {

using namespace korvalin;
using namespace korvalin::sim;

constexpr FieldKind kKinds[] = {FieldKind::Bool,      FieldKind::Int,        FieldKind::Float,
                                FieldKind::Text,      FieldKind::Vec2,       FieldKind::Vec3,
                                FieldKind::Color,     FieldKind::Object,     FieldKind::ComponentRef,
                                FieldKind::Template,  FieldKind::ObjectList, FieldKind::TemplateList,
                                FieldKind::FloatList, FieldKind::TextList,   FieldKind::Bindings};

template <typename Read>
void attempt(Read read) {
    try {
        read();
    } catch (const ScriptError&) {
    }
}

void parse_line(std::string_view line) {
    if (is_comment_or_blank(line)) return;
    std::vector<Token> tokens;
    try {
        tokens = tokenize(line);
    } catch (const ScriptError&) {
        return;
    }
    if (tokens.empty()) return;
    (void)find_command(tokens.front().text);
    const ValueResolver resolver{[](const Token&) { return ObjectRef{}; },
                                 [](const std::string&) { return TemplateRef{}; }};
    // The first few words after the command: where every command's arguments start.
    for (std::size_t first = 1; first < tokens.size() && first < 4; ++first) {
        attempt([&] { Args(tokens, first).number("a number"); });
        attempt([&] { Args(tokens, first).integer("a whole number"); });
        attempt([&] { Args(tokens, first).choice("a choice", {"int", "float", "bool", "text"}); });
        attempt([&] {
            Args args(tokens, first);
            (void)args.word("a word");
            args.finish();
        });
        for (const FieldKind kind : kKinds) {
            attempt([&] {
                const Value value = value_from_token(kind, tokens[first], resolver);
                (void)match_value(value, kind, tokens[first], kDefaultTolerance);
            });
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view script = korvalin::fuzz::text_of(data, size);
    std::size_t start = 0;
    for (int line = 0; line < 64 && start <= script.size(); ++line) {
        const std::size_t end = std::min(script.find('\n', start), script.size());
        parse_line(script.substr(start, end - start));
        start = end + 1;
    }
    return 0;
}
