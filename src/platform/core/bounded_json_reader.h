#pragma once
// The one reader of JSON text from outside (json_limits.h, data_json.h):
// RapidJSON's reader, iterative (nesting costs no stack), stopped when lists
// and objects nest deeper than kMaxJsonDepth, with numbers that must fit a
// double read as exactly as strtod reads them, texts that must be UTF-8 and
// nothing after the value. Its events go to `Target`, which builds the tree
// (a RapidJSON document or an nlohmann_json value).
#include <fmt/format.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/json_limits.h"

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
// objects nest; past kMaxJsonDepth it stops the reader.
template <class Target>
class DepthLimited {
public:
    explicit DepthLimited(Target& target) : target_(target) {}
    bool too_deep() const { return too_deep_; }

    bool Null() { return target_.Null(); }
    bool Bool(bool b) { return target_.Bool(b); }
    bool Int(int i) { return target_.Int(i); }
    bool Uint(unsigned u) { return target_.Uint(u); }
    bool Int64(std::int64_t i) { return target_.Int64(i); }
    bool Uint64(std::uint64_t u) { return target_.Uint64(u); }
    bool Double(double d) { return target_.Double(d); }
    bool RawNumber(const char* s, rapidjson::SizeType n, bool copy) { return target_.RawNumber(s, n, copy); }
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
};

// Reads `text` into `target`; throws JsonError with a bounded message.
template <class Target>
void read(std::string_view text, Target& target) {
    constexpr unsigned kFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag |
                                rapidjson::kParseFullPrecisionFlag;
    rapidjson::MemoryStream bytes(text.data(), text.size());
    rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> in(bytes);
    DepthLimited<Target> handler(target);
    rapidjson::Reader reader;
    const rapidjson::ParseResult result = reader.Parse<kFlags>(in, handler);
    if (handler.too_deep()) throw JsonError(fmt::format("lists and objects nest deeper than {} levels", kMaxJsonDepth));
    if (result.IsError())
        throw JsonError(quote_excerpt(fmt::format("{}: {}", where(text, result.Offset()),
                                                  rapidjson::GetParseError_En(result.Code())),
                                      4 * kMaxQuoteBytes));
    // The reader takes a zero byte for the end of the text; anything after it is not JSON.
    if (bytes.Tell() < text.size())
        throw JsonError(fmt::format("{}: a zero byte, or text after the value", where(text, bytes.Tell())));
}

}  // namespace korvalin::bounded_json
