/*
 * Builds RapidJSON trees from text or from a nlohmann value, and looks up and prints parts of
 * them. Either way the result is a Document that owns the memory pool its nodes and copied texts
 * live in. A DataJson pointer taken from such a tree, like the one a key lookup returns, is
 * therefore good only while that Document lives and is not changed.
 */
#include "platform/core/data_json.h"

#include <fmt/format.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/core/bounded_json_reader.h"
#include "platform/core/json_limits.h"

namespace korvalin {

rapidjson::Document data_json_of(const nlohmann::json& value) {
    using nlohmann::json;
    rapidjson::Document doc;
    auto& pool = doc.GetAllocator();
    // Without recursion, whatever its depth (the parser refuses objects nested too deep).
    // A list's or object's places are all made before any is filled, so they stay where they are.
    std::vector<std::pair<const json*, DataJson*>> todo{{&value, &doc}};
    // Entries are taken from the back, so the tree is not filled in reading order. That is
    // harmless, as each entry carries its own destination.
    while (!todo.empty()) {
        const auto [from, to] = todo.back();
        todo.pop_back();
        switch (from->type()) {
            case json::value_t::boolean: to->SetBool(from->get<bool>()); break;
            case json::value_t::number_integer: to->SetInt64(from->get<std::int64_t>()); break;
            case json::value_t::number_unsigned: to->SetUint64(from->get<std::uint64_t>()); break;
            case json::value_t::number_float: to->SetDouble(from->get<double>()); break;
            case json::value_t::string: {
                const auto& text = from->get_ref<const std::string&>();
                // Passing the pool makes RapidJSON copy the text, so the result does not depend on
                // `value` staying alive. The explicit size keeps zero bytes inside a text.
                to->SetString(text.data(), static_cast<rapidjson::SizeType>(text.size()), pool);
                break;
            }
            case json::value_t::array:
                to->SetArray();
                to->Reserve(static_cast<rapidjson::SizeType>(from->size()), pool);
                for (std::size_t i = 0; i < from->size(); ++i) to->PushBack(DataJson(), pool);
                for (rapidjson::SizeType i = 0; i < to->Size(); ++i) todo.emplace_back(&(*from)[i], &(*to)[i]);
                break;
            case json::value_t::object: {
                to->SetObject();
                for (const auto& [key, unused] : from->items())
                    to->AddMember(DataJson(key.data(), static_cast<rapidjson::SizeType>(key.size()), pool), DataJson(),
                                  pool);
                // AddMember appends, and both loops walk the unchanged object in the same order,
                // so the nth place belongs to the nth key.
                auto place = to->MemberBegin();
                for (const auto& [key, element] : from->items()) todo.emplace_back(&element, &(place++)->value);
                break;
            }
            default: to->SetNull(); break;  // null (binary and discarded values are not made from text)
        }
    }
    return doc;
}

rapidjson::Document parse_data_json(std::string_view text) {
    rapidjson::Document doc;
    auto read = [&](rapidjson::Document& target) {
        bounded_json::read(text, target);
        return true;
    };
    // Populate hands the document to `read` as the receiver of parse events, then moves the
    // finished value into its root. `read` can return true regardless, because a failure leaves by
    // exception.
    doc.Populate(read);
    return doc;
}

std::string json_excerpt(const DataJson& value) {
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> writer(out);
    value.Accept(writer);
    return quote_excerpt(std::string_view(out.GetString(), out.GetSize()));
}

const DataJson* member(const DataJson& object, std::string_view key) {
    // The key is compared by length, so it needs no closing zero. `object` must really be an
    // object: RapidJSON asserts this.
    const auto found = object.FindMember(rapidjson::StringRef(key.data(), key.size()));
    return found == object.MemberEnd() ? nullptr : &found->value;
}

}  // namespace korvalin
