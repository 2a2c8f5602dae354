/*
 * Filters the player's typed name down to what a label can show, stores it and puts names into the
 * labels of lobby and match. ChangeName filters and stores; the Start methods read the stored name
 * and leave the labels as they are when there is none. The opponent's name comes from the room's
 * player list instead and is looked up each frame.
 */
#include "multiplayer/player_names.h"

#include "multiplayer/room_access.h"
#include "platform/net/wire/names.h"
#include "platform/store/save_store.h"
#include "progress/keys.h"

namespace korvalin {

namespace {

void show(const Ref<Text>& label, const std::string& text) {
    if (label) label->text = text;
}

bool stored_name(const SaveStore& store, std::string& name) {
    if (!store.Exists(keys::PlayerName)) return false;
    name = store.ReadText(keys::PlayerName);
    return true;
}

}  // namespace

std::string printable_name(std::string_view typed) {
    std::string out;
    for (std::size_t i = 0; i < typed.size();) {
        const auto lead = static_cast<unsigned char>(typed[i]);
        // The lead byte tells the length: 0xC3 starts two bytes, while a stray continuation byte
        // such as 0xA4 counts as one and then fails the UTF-8 test.
        const std::size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        const std::string_view one = typed.substr(i, n);
        if (one.size() == n && net::utf8_length(one) == 1u && !net::has_control_character(one)) {
            out.append(one);
            i += n;
        } else {
            // One byte on, not n: in C3 41 only the C3 goes and the A is kept.
            ++i;  // a control character or a byte that is not UTF-8: left out
        }
    }
    return out;
}

std::string service_nickname(std::string_view name) {
    constexpr std::size_t kMaxCharacters = 24;
    const std::string clean = printable_name(name);
    std::size_t end = 0, count = 0;
    // Steps over whole characters, so 30 two-byte letters are cut to 24, which is 48 bytes, and no
    // letter is split.
    while (end < clean.size() && count < kMaxCharacters) {
        ++end;
        while (end < clean.size() && (static_cast<unsigned char>(clean[end]) & 0xC0) == 0x80) ++end;
        ++count;
    }
    return clean.substr(0, end);
}

void Name::Start() {
    std::string name;
    if (!stored_name(store(), name)) return;
    if (Input) Input->text = name;
    show(text_, name);
}

void Name::ChangeName() {
    if (!Input) return;
    // Stored as typed, except what no label or service can carry.
    const std::string name = printable_name(Input->text);
    if (name != Input->text) log().warning("the name holds control characters; they are left out");
    Input->text = name;
    show(text_, name);
    store().WriteText(keys::PlayerName, name);
}

void Name2::Start() {
    std::string name;
    if (!stored_name(store(), name)) return;
    show(text1_, name);
    show(text2_, name);
}

void NamesMultiplayer::Start() {
    std::string name;
    if (!stored_name(store(), name)) return;
    net::RoomClient* client = room_client(*this);
    // Actor 1, or no room client at all, means the first pair.
    const bool first = !client || client->local_actor() <= 1;
    show(first ? text1_ : text1_2, name);
    show(first ? text2_ : text2_2, name);
}

void NamesGegner::Update() {
    const net::RoomClient* client = engine().services().existing_room_client();
    if (!client || !client->in_room()) return;
    const int own = client->local_actor();
    for (const net::Player& player : client->players()) {
        if (player.actor == own) continue;
        // The nickname was set on another device, so it is filtered again here.
        std::string name = printable_name(player.nickname);
        if (name.empty()) name = kNoName;
        // The opponent stands on the side that is not the own one.
        const bool own_first = own <= 1;
        for (const Ref<Text>* label : {own_first ? &text1_2 : &text1_, own_first ? &text2_2 : &text2_})
            if (*label && (*label)->text != name) (*label)->text = name;
        return;
    }
}

}  // namespace korvalin
