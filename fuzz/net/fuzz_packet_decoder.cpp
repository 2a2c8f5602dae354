// libFuzzer target: any bytes, as a client packet and as a server packet.
// Decoding must never read out of bounds, allocate without bound or crash;
// whatever decodes must encode back to the very same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "platform/net/wire/codec.h"
#include "platform/net/wire/names.h"
#include "platform/net/wire/protocol_constants.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace korvalin::net;
    const std::span<const std::uint8_t> bytes(data, size);

    if (auto client = wire::decode_client(bytes)) {
        if (wire::encode(*client.message) != std::vector<std::uint8_t>(bytes.begin(), bytes.end())) std::abort();
        // The name rules run on whatever text a client may send; a name they
        // pass is UTF-8 within its length, and the printable copy the log
        // gets always is printable.
        if (const auto* create = std::get_if<wire::CreateRoom>(&*client.message)) {
            if (!room_name_problem(create->name)) {
                const auto length = utf8_length(create->name);
                if (!length || *length == 0 || *length > kMaxRoomNameChars || has_control_character(create->name))
                    std::abort();
            }
        }
        if (const auto* nick = std::get_if<wire::SetNickname>(&*client.message)) {
            if (!nickname_problem(nick->nickname)) {
                const auto length = utf8_length(nick->nickname);
                if (!length || *length > kMaxNicknameChars || has_control_character(nick->nickname)) std::abort();
            }
        }
        if (const auto* hello = std::get_if<wire::Hello>(&*client.message)) {
            const std::string shown = printable(hello->game_version);
            if (!utf8_length(shown) || has_control_character(shown) || shown.size() > hello->game_version.size())
                std::abort();
        }
    }
    if (auto server = wire::decode_server(bytes)) {
        if (wire::encode(*server.message) != std::vector<std::uint8_t>(bytes.begin(), bytes.end())) std::abort();
    }
    return 0;
}
