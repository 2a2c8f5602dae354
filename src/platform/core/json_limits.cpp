#include "platform/core/json_limits.h"

#include <fmt/format.h>

#include <cstdint>
#include <vector>

#include "platform/core/bounded_json_reader.h"

namespace korvalin {

using nlohmann::json;

namespace {

// Builds the nlohmann_json value of the reader's events (numbers come read),
// as nlohmann_json's own parser would (a key given twice keeps its last value).
class Tree {
public:
    json root;

    bool Null() { return put(nullptr); }
    bool Bool(bool b) { return put(b); }
    bool Int64(std::int64_t i) { return put(i); }
    bool Uint64(std::uint64_t u) { return put(u); }
    bool Double(double d) { return put(d); }
    bool String(const char* s, rapidjson::SizeType n, bool) { return put(std::string(s, n)); }
    bool Key(const char* s, rapidjson::SizeType n, bool) {
        key_.assign(s, n);
        return true;
    }
    bool StartObject() { return open(json::object()); }
    bool EndObject(rapidjson::SizeType) { return close(); }
    bool StartArray() { return open(json::array()); }
    bool EndArray(rapidjson::SizeType) { return close(); }

private:
    // Where the next value goes: the root, the end of the open list, or the open object's key.
    json& slot() {
        if (open_.empty()) return root;
        json& in = *open_.back();
        if (in.is_array()) return in.get_ref<json::array_t&>().emplace_back();
        return in.get_ref<json::object_t&>()[key_];
    }
    bool put(json value) {
        slot() = std::move(value);
        return true;
    }
    bool open(json empty) {
        json& at = slot();
        at = std::move(empty);
        open_.push_back(&at);
        return true;
    }
    bool close() {
        open_.pop_back();
        return true;
    }
    std::vector<json*> open_;  // the lists and objects being filled, innermost last
    std::string key_;
};

json parse(std::string_view text) {
    Tree tree;
    bounded_json::read(text, tree);
    return std::move(tree.root);
}

// The length of the UTF-8 sequence starting at `text[at]`, or 0 when it is none.
std::size_t utf8_sequence(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80           ? 1
                               : (lead >> 5) == 0x6  ? 2
                               : (lead >> 4) == 0xE  ? 3
                               : (lead >> 3) == 0x1E ? 4
                                                     : 0;
    if (length == 0 || at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 0;
    return length;
}

}  // namespace

json parse_json_bounded(std::istream& in) {
    // In blocks: a character at a time through the stream buffer cost a
    // sixth of the time the game data takes to read and parse.
    std::string text;
    char block[1 << 15];
    while (in.read(block, sizeof block) || in.gcount() > 0) text.append(block, static_cast<std::size_t>(in.gcount()));
    return parse(text);
}
json parse_json_bounded(std::string_view text) { return parse(text); }

std::string quote_excerpt(std::string_view text, std::size_t max_bytes) {
    std::string out;
    std::size_t at = 0;
    while (at < text.size() && out.size() < max_bytes) {
        const auto byte = static_cast<unsigned char>(text[at]);
        const std::size_t length = utf8_sequence(text, at);
        if (length == 0 || byte < 0x20 || byte == 0x7F) {
            out += fmt::format("\\x{:02X}", byte);
            ++at;
        } else {
            out.append(text.substr(at, length));
            at += length;
        }
    }
    if (at < text.size()) out += fmt::format("… ({} bytes)", text.size());
    return out;
}

std::string json_excerpt(const json& value) {
    // Replacement characters in place of invalid UTF-8 rather than an exception.
    return quote_excerpt(value.dump(-1, ' ', false, json::error_handler_t::replace));
}

}  // namespace korvalin
