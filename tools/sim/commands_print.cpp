// print SELECTOR | print key KEY [TYPE] | print tree
#include <fmt/format.h>

#include "platform/core/engine.h"
#include "platform/store/save_store.h"
#include "sim/commands.h"
#include "sim/describe.h"
#include "sim/session.h"
#include "sim/store_keys.h"

namespace korvalin::sim {

void cmd_print(Session& s, Args& a) {
    const Token what = a.next("an object, key KEY or tree");
    if (!what.quoted && what.text == "tree") {
        a.finish();
        s.out() << describe_tree(s.engine().world());
        return;
    }
    if (!what.quoted && what.text == "key") {
        const std::string key = a.word("the key");
        // The store does not say a key's type: without one, only whether it is there.
        if (a.empty()) {
            s.out() << fmt::format("key \"{}\": {}\n", key, s.store().Exists(key) ? "present" : "absent");
            return;
        }
        const std::string type = a.word("the type");
        a.finish();
        s.out() << fmt::format("key \"{}\": {}\n", key, read_key(s.store(), key, type));
        return;
    }
    a.finish();
    s.out() << describe_object(s.object(what));
}

}  // namespace korvalin::sim
