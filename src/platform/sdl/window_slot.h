#pragma once
// Which of the game's windows open on this desktop this one is: the first
// free of a few lock files in the user's runtime folder, held while the
// window lives (the system lets go of it when the program ends, however it
// ends). A second copy of the game thus learns it is the second and opens
// its window a step down and to the right of the first, not on top of it.
#include <filesystem>

namespace korvalin::sdl {

class WindowSlot {
public:
    static constexpr int kSlots = 8;

    // Takes the first free slot; without a runtime folder, or with all taken, slot 0.
    WindowSlot();
    ~WindowSlot();
    WindowSlot(const WindowSlot&) = delete;
    WindowSlot& operator=(const WindowSlot&) = delete;

    int index() const { return index_; }

    // The folder of the lock files: $XDG_RUNTIME_DIR, else the temporary folder.
    static std::filesystem::path folder();

private:
    int fd_ = -1;
    int index_ = 0;
};

}  // namespace korvalin::sdl
