// libFuzzer target: any bytes, as a client packet and as a server packet.
// Decoding must never read out of bounds, allocate without bound or crash;
// whatever decodes must encode back to the very same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/net/wire/codec.h"
#include "platform/net/wire/names.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace korvalin::net;
    const std::span<const std::uint8_t> bytes(data, size);

    if (auto client = wire::decode_client(bytes)) {
        if (wire::encode(*client.message) != std::vector<std::uint8_t>(bytes.begin(), bytes.end())) std::abort();
        // The name rules run on whatever text a client may send.
        if (const auto* create = std::get_if<wire::CreateRoom>(&*client.message)) (void)room_name_problem(create->name);
        if (const auto* nick = std::get_if<wire::SetNickname>(&*client.message)) (void)nickname_problem(nick->nickname);
    }
    if (auto server = wire::decode_server(bytes)) {
        if (wire::encode(*server.message) != std::vector<std::uint8_t>(bytes.begin(), bytes.end())) std::abort();
    }
    return 0;
}
