// Writes one valid packet of every message kind into a folder: the
// starting corpus of the packet decoder's fuzz target.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/net/wire/codec.h"
#include "platform/net/wire/protocol_constants.h"

// Encodes the whole list in memory, client messages first, then writes one file per packet. The 15
// client and 14 server messages become seed0 to seed14 and seed15 to seed28, so an entry added in
// the middle renumbers those after it.
int main(int argc, char** argv) {
    using namespace korvalin::net;
    using namespace korvalin::net::wire;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    std::vector<Bytes> packets;
    // The temporary vector lives until the loop ends, so the references into it stay valid. One
    // room name holds a two-byte UTF-8 character, three bytes for two characters, and the Redeem
    // number has eight different bytes.
    for (const ClientMessage& m : std::vector<ClientMessage>{
             Hello{"0.1"}, JoinLobby{}, LeaveLobby{}, CreateRoom{"Arena", {2, true, true}}, JoinRoom{"Arena"},
             JoinOrCreateRoom{"R\xC3\xBC", {2, false, true}}, LeaveRoom{}, SetNickname{"Kara"}, Ping{},
             LoadScene{"Game"}, InstantiateObject{first_object_id_of(1) + 1, "Tower", {1, 2}}, DestroyObject{5},
             TransferOwnership{5, 2}, Redeem{0xFEDCBA9876543210ull}, Match{1, 0, 5, 7, {1, 2, 3, 4}}})
        packets.push_back(encode(m));
    for (const ServerMessage& m :
         std::vector<ServerMessage>{Welcome{1}, Refused{Operation::CreateRoom, RefusalReason::RoomNameTaken, "taken"},
                                    LobbyJoined{}, RoomList{{{"a", true, true, 1, 2}}},
                                    RoomJoined{"a", true, 1, 1, {2, true, true}, "", {{1, "K"}}}, RoomLeft{},
                                    PlayerJoined{{2, "O"}}, PlayerLeft{2, 1}, NicknameChanged{1, "K"},
                                    SceneLoad{1, "Game"}, ObjectCreated{first_object_id_of(1) + 1, 1, "Tower", {}},
                                    ObjectDestroyed{9}, OwnerChanged{5, 1}, Redirect{"127.0.0.1", 47411, 7}})
        packets.push_back(encode(m));
    for (std::size_t i = 0; i < packets.size(); ++i) {
        // An existing seed of the same name is overwritten, but other files in the folder stay.
        // Binary mode keeps newline bytes inside a packet unchanged on every platform.
        std::ofstream out(folder / ("seed" + std::to_string(i)), std::ios::binary);
        out.write(reinterpret_cast<const char*>(packets[i].data()), static_cast<std::streamsize>(packets[i].size()));
        // A failed open sets the same state, so it ends the run here too, with the earlier seeds
        // left in place.
        if (!out) return 1;
    }
    std::printf("%zu seeds written\n", packets.size());
    return 0;
}
