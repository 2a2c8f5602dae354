// store set KEY TYPE VALUE | store erase KEY | store clear
#include <fmt/format.h>

#include "platform/store/save_store.h"
#include "sim/commands.h"
#include "sim/script_error.h"
#include "sim/session.h"
#include "sim/store_keys.h"

namespace korvalin::sim {

void cmd_store(Session& s, Args& a) {
    const std::string what = a.choice("set, erase or clear", {"set", "erase", "clear"});
    if (what == "set") {
        const std::string key = a.word("the key");
        const std::string type = a.word("the type (int, float, bool or text)");
        // Kept as a whole Token, since write_key takes the token and not only its text. Nothing is
        // written until finish has accepted the line.
        const Token value = a.next("the value");
        a.finish();
        write_key(s.store(), key, type, value);
    } else if (what == "erase") {
        const std::string key = a.word("the key");
        a.finish();
        s.store().Erase(key);
    } else {
        a.finish();
        // Clears the default save file only; this command has no word for naming another.
        s.store().EraseFile(SaveStore::kDefaultFile);
    }
}

}  // namespace korvalin::sim
