// Data and settings files are read only when they are regular files, and
// only up to a size: a FIFO or a device in a file's place is refused at once
// instead of hanging the game or reading without end.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/probe.h"
#include "platform/core/data_file.h"
#include "platform/core/log.h"
#include "platform/notify/notification_service.h"
#include "support/temp_folder.h"

namespace korvalin::test {
namespace {

namespace fs = std::filesystem;

// What can stand where a data file should be.
struct Stand_in {
    const char* name;
    void (*make)(const fs::path& at);
};

// Opening a FIFO for reading normally waits for a writer, and /dev/zero never ends, so a reader
// that skipped the check would hang or read on and on. The ASSERT inside the first lambda leaves
// just that lambda, not the test that called it.
const Stand_in kNotRegular[] = {
    {"a FIFO", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }},
    {"a link to /dev/zero", [](const fs::path& at) { fs::create_symlink("/dev/zero", at); }},
    {"a directory", [](const fs::path& at) { fs::create_directory(at); }},
};

TEST(DataFile, OnlyARegularFileIsRead) {
    for (const auto& stand_in : kNotRegular) {
        // A new folder for each round keeps the path free, since mkfifo and create_symlink fail on
        // a name that is taken.
        const TempFolder folder("korvalin-data-file");
        const fs::path file = folder.path() / "links.json";
        stand_in.make(file);
        try {
            read_data_file(file);
            // Reached when nothing was thrown. ADD_FAILURE lets the loop go on to the remaining
            // kinds, and an exception of another type fails the test by escaping it.
            ADD_FAILURE() << stand_in.name << " was read";
        } catch (const DataFileError& e) {
            EXPECT_EQ(std::string(e.what()), "it is not a regular file") << stand_in.name;
        }
        EXPECT_TRUE(exists_but_not_regular(file)) << stand_in.name;
    }
}

TEST(DataFile, AFileOverTheLimitIsRefusedAndOneWithinItReadWhole) {
    const TempFolder folder("korvalin-data-file");
    const fs::path file = folder.path() / "scene.json";
    // The unnamed stream is closed at the end of this statement, so all 5000 bytes are in the file
    // before the reads below.
    std::ofstream(file, std::ios::binary) << std::string(5000, 'x');
    // The limit is inclusive: 5000 bytes pass a limit of 5000, and a limit of 4999 refuses the
    // same file.
    EXPECT_EQ(read_data_file(file, 5000), std::string(5000, 'x'));
    EXPECT_THROW(read_data_file(file, 4999), DataFileError);
    EXPECT_FALSE(exists_but_not_regular(file));
    // An absent file does not count as existing but not regular, though reading it is still an
    // error, as the next line shows.
    EXPECT_FALSE(exists_but_not_regular(folder.path() / "absent.json"));
    EXPECT_THROW(read_data_file(folder.path() / "absent.json"), DataFileError);
}

TEST(DataFile, ASettingsFileThatIsNotRegularIsALoadErrorNamingIt) {
    for (const auto& stand_in : kNotRegular) {
        const TempFolder root("korvalin-data-file");
        fs::create_directories(root.path() / "settings");
        stand_in.make(root.path() / "settings" / "links.json");
        Engine engine(probe_config(root.path().string()));
        engine.log().set_echo(false);
        try {
            engine.assets().data("settings/links.json");
            ADD_FAILURE() << stand_in.name << " was read";
        } catch (const LoadError& e) {
            // A search for a part of the text, so whatever stands before the file name in the
            // message does not matter.
            EXPECT_NE(std::string(e.what()).find("links.json: cannot read the file: it is not a regular file"),
                      std::string::npos)
                << e.what();
        }
    }
}

TEST(DataFile, ANotificationScheduleThatIsNotRegularIsMovedAsideAndTheScheduleStartsEmpty) {
    for (const auto& stand_in : kNotRegular) {
        const TempFolder saves("korvalin-data-file");
        stand_in.make(saves.path() / std::string(notify::NotificationService::kFileName));
        Log log;
        log.set_echo(false);
        // The constructor has to do the moving aside: the service is const and is just queried
        // afterwards.
        const notify::NotificationService service(saves.path(), log);
        EXPECT_TRUE(service.scheduled().empty()) << stand_in.name;
        // symlink_status looks at the entry itself and does not follow it, so a link left behind
        // is found whatever it points to.
        EXPECT_FALSE(fs::exists(fs::symlink_status(service.file()))) << stand_in.name << " is still in the way";
    }
}

}  // namespace
}  // namespace korvalin::test
