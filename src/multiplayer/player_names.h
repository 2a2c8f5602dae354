#pragma once
// The player's name: typed once in the lobby, stored under "Name", shown in
// the lobby and beside the own tower in the match.
#include "platform/core/component.h"
#include "platform/media/controls.h"

namespace korvalin {

// The name entry of the lobby.
class Name : public Component {
public:
    static constexpr std::string_view kTypeName = "Name";

    Ref<InputField> Input;
    Ref<Text> text_;

    void Start() override;
    void ChangeName();
};

// The stored name in two labels.
class Name2 : public Component {
public:
    static constexpr std::string_view kTypeName = "Name2";

    Ref<Text> text1_;
    Ref<Text> text2_;

    void Start() override;
};

// The match scene: the own name in the label pair of the own side (the
// first player's pair, or the second's).
class NamesMultiplayer : public Component {
public:
    static constexpr std::string_view kTypeName = "NamesMultiplayer";

    Ref<Text> text1_;
    Ref<Text> text2_;
    Ref<Text> text1_2;
    Ref<Text> text2_2;

    void Start() override;
};

// The match scene: the opponent's name, from the room's player list, in the
// label pair of the other side; "Player" for an opponent without a nickname.
// It follows the list, so an opponent who joins while the match waits gets
// his plate too.
class NamesGegner : public Component {
public:
    static constexpr std::string_view kTypeName = "NamesGegner";
    static constexpr std::string_view kNoName = "Player";

    Ref<Text> text1_;
    Ref<Text> text2_;
    Ref<Text> text1_2;
    Ref<Text> text2_2;

    void Update() override;
};

// The typed text with control characters (and bytes that are not UTF-8)
// left out: what a label can show and the room service accepts.
std::string printable_name(std::string_view typed);
// The name as the room service takes it: printable and at most 24 characters.
std::string service_nickname(std::string_view name);

}  // namespace korvalin
