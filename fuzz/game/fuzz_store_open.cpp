// libFuzzer target: any bytes as the save file and its log. The first two
// bytes give the save file's share of the rest; the remainder is the log.
// The store must open (or move the file aside), read, write and close
// without a crash, whatever the files hold.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "fuzz_support.h"
#include "platform/core/log.h"
#include "platform/store/save_store.h"

namespace {

void write_file(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace korvalin;
    if (size < 2) return 0;
    const std::size_t share = (static_cast<std::size_t>(data[0]) << 8 | data[1]) % (size - 1);
    const std::string_view rest = fuzz::text_of(data + 2, size - 2);
    const std::filesystem::path dir = fuzz::scratch() / "store";
    fuzz::empty_folder(dir);
    write_file(dir / "Saves.sqlite", rest.substr(0, share));
    if (share < rest.size()) write_file(dir / "Saves.sqlite-wal", rest.substr(share));

    Log log;
    log.set_echo(false);
    {
        SaveStore store(dir, log);
        for (const char* key : {"Coin", "Star", "Level", "Volume", "Name", "Tutorial", "Schießen1", ""}) {
            if (!store.Exists(key)) continue;
            switch (*store.TypeOf(key)) {
                case StoredType::Int: (void)store.ReadInt(key); break;
                case StoredType::Float: (void)store.ReadFloat(key); break;
                case StoredType::Bool: (void)store.ReadBool(key); break;
                case StoredType::Text: (void)store.ReadText(key); break;
            }
        }
        store.WriteInt("Coin", 100);
        store.Erase("Name");
    }
    // What it left is a good store that holds the write and the erase.
    Log again;
    again.set_echo(false);
    const SaveStore reopened(dir, again);
    if (reopened.ReadInt("Coin") != 100 || reopened.Exists("Name")) {
        for (const auto& line : log.lines()) std::fprintf(stderr, "first: %s\n", line.c_str());
        for (const auto& line : again.lines()) std::fprintf(stderr, "then: %s\n", line.c_str());
        __builtin_trap();
    }
    return 0;
}
