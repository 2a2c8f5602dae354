#pragma once
// The one reader of JSON text from outside (json_limits.h, data_json.h):
// RapidJSON's reader, stopped when lists and objects nest deeper than
// kMaxJsonDepth (it recurses once a level, so no deeper), with numbers that
// must fit a double, texts that must be UTF-8 and nothing after the value.
// Its events go to `Target`, which builds the tree (a RapidJSON document or
// an nlohmann_json value).
#include <fmt/format.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/core/json_limits.h"
#include "platform/core/portable.h"

namespace korvalin::bounded_json {

// "line L, column C" of a byte offset, both from 1.
inline std::string where(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    const auto before = text.substr(0, offset);
    const auto line = 1 + std::count(before.begin(), before.end(), '\n');
    const auto line_start = before.rfind('\n');
    const auto column = offset - (line_start == std::string_view::npos ? 0 : line_start + 1) + 1;
    return fmt::format("line {}, column {}", line, column);
}

// Passes the reader's events on to `Target`, counting how deep lists and
// objects nest (past kMaxJsonDepth it stops the reader), and reads the
// numbers the reader hands over as text: with the standard from_chars, so
// each is the nearest double to what is written (RapidJSON's own exact
// conversion fails its checks on some long numbers), a whole number as a
// whole number while it fits 64 bits.
template <class Target>
class BoundedEvents {
public:
    explicit BoundedEvents(Target& target) : target_(target) {}
    bool too_deep() const { return too_deep_; }
    bool out_of_range() const { return out_of_range_; }

    bool Null() { return target_.Null(); }
    bool Bool(bool b) { return target_.Bool(b); }
    bool Int(int i) { return target_.Int64(i); }
    bool Uint(unsigned u) { return target_.Uint64(u); }
    bool Int64(std::int64_t i) { return target_.Int64(i); }
    bool Uint64(std::uint64_t u) { return target_.Uint64(u); }
    bool Double(double d) { return target_.Double(d); }
    bool RawNumber(const char* s, rapidjson::SizeType n, bool) {
        const char* end = s + n;
        if (std::none_of(s, end, [](char c) { return c == '.' || c == 'e' || c == 'E'; })) {
            if (*s == '-') {
                std::int64_t whole = 0;
                if (std::from_chars(s, end, whole).ec == std::errc()) return target_.Int64(whole);
            } else {
                std::uint64_t whole = 0;
                if (std::from_chars(s, end, whole).ec == std::errc()) return target_.Uint64(whole);
            }
        }
        double real = 0;
        if (portable::from_chars(s, end, real).ec != std::errc() || !std::isfinite(real)) {
            out_of_range_ = true;
            return false;
        }
        return target_.Double(real);
    }
    bool String(const char* s, rapidjson::SizeType n, bool copy) { return target_.String(s, n, copy); }
    bool Key(const char* s, rapidjson::SizeType n, bool copy) { return target_.Key(s, n, copy); }
    bool StartObject() { return deeper() && target_.StartObject(); }
    bool EndObject(rapidjson::SizeType members) {
        --depth_;
        return target_.EndObject(members);
    }
    bool StartArray() { return deeper() && target_.StartArray(); }
    bool EndArray(rapidjson::SizeType elements) {
        --depth_;
        return target_.EndArray(elements);
    }

private:
    bool deeper() {
        too_deep_ = ++depth_ > kMaxJsonDepth;
        return !too_deep_;
    }
    Target& target_;
    int depth_ = 0;
    bool too_deep_ = false;
    bool out_of_range_ = false;
};

// Reads `text` into `target`; throws JsonError with a bounded message.
template <class Target>
void read(std::string_view text, Target& target) {
    // Not its iterative parse, which takes a fifth longer: the depth is bounded.
    constexpr unsigned kFlags = rapidjson::kParseValidateEncodingFlag | rapidjson::kParseNumbersAsStringsFlag;
    rapidjson::MemoryStream bytes(text.data(), text.size());
    rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> in(bytes);
    BoundedEvents<Target> handler(target);
    rapidjson::Reader reader;
    const rapidjson::ParseResult result = reader.Parse<kFlags>(in, handler);
    if (handler.too_deep()) throw JsonError(fmt::format("lists and objects nest deeper than {} levels", kMaxJsonDepth));
    if (handler.out_of_range())
        throw JsonError(fmt::format("{}: a number too large or too small to hold", where(text, result.Offset())));
    if (result.IsError())
        throw JsonError(quote_excerpt(fmt::format("{}: {}", where(text, result.Offset()),
                                                  rapidjson::GetParseError_En(result.Code())),
                                      4 * kMaxQuoteBytes));
    // The reader takes a zero byte for the end of the text; anything after it is not JSON.
    if (bytes.Tell() < text.size())
        throw JsonError(fmt::format("{}: a zero byte, or text after the value", where(text, bytes.Tell())));
}

}  // namespace korvalin::bounded_json
