#include "platform/sdl/screenshot.h"

#include <SDL_image.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/sdl/sdl_handles.h"

namespace korvalin::sdl {

namespace {

using Bytes = std::vector<unsigned char>;

// An SDL stream that appends to a byte buffer: the PNG is made in memory, so
// that every write to the disk is ours to check.
SDL_RWops* buffer_stream(Bytes& bytes) {
    SDL_RWops* stream = SDL_AllocRW();
    if (!stream) return nullptr;
    stream->type = SDL_RWOPS_UNKNOWN;
    stream->hidden.unknown.data1 = &bytes;
    stream->size = [](SDL_RWops* s) -> Sint64 {
        return static_cast<Sint64>(static_cast<Bytes*>(s->hidden.unknown.data1)->size());
    };
    stream->seek = [](SDL_RWops* s, Sint64, int whence) -> Sint64 {
        // The PNG writer only ever asks where it is.
        if (whence != RW_SEEK_CUR) return SDL_SetError("the screenshot buffer only appends");
        return static_cast<Sint64>(static_cast<Bytes*>(s->hidden.unknown.data1)->size());
    };
    stream->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    stream->write = [](SDL_RWops* s, const void* data, size_t size, size_t count) -> size_t {
        auto& out = *static_cast<Bytes*>(s->hidden.unknown.data1);
        const auto* from = static_cast<const unsigned char*>(data);
        out.insert(out.end(), from, from + size * count);
        return count;
    };
    stream->close = [](SDL_RWops* s) -> int {
        SDL_FreeRW(s);
        return 0;
    };
    return stream;
}

std::string system_error(const std::string& what) { return what + ": " + std::strerror(errno); }

// Writes `bytes` to a temporary file beside `file`, checking every write,
// the flush to the disk and the close, then puts it in place by renaming.
// On any failure the temporary file is removed and `file` is untouched.
bool write_whole_file(const std::filesystem::path& file, const Bytes& bytes, std::string& error) {
    struct stat existing {};
    if (::stat(file.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        error = "it exists and is not a regular file";
        return false;
    }
    std::string temporary = file.string() + ".partial-XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        error = system_error("cannot create " + temporary);
        return false;
    }
    bool ok = true;
    for (std::size_t done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = system_error("cannot write " + temporary);
            ok = false;
        } else {
            done += static_cast<std::size_t>(n);
        }
    }
    if (ok && ::fchmod(fd, 0644) != 0) ok = false, error = system_error("cannot set the rights of " + temporary);
    if (ok && ::fsync(fd) != 0) ok = false, error = system_error("cannot flush " + temporary);
    if (::close(fd) != 0 && ok) ok = false, error = system_error("cannot close " + temporary);
    if (ok && ::rename(temporary.c_str(), file.c_str()) != 0)
        ok = false, error = system_error("cannot rename " + temporary);
    if (!ok) ::unlink(temporary.c_str());
    return ok;
}

}  // namespace

bool save_screenshot(SDL_Renderer* renderer, const std::filesystem::path& file, std::string& error) {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0) {
        error = SDL_GetError();
        return false;
    }
    // No alpha channel: the window's pixels are opaque whatever the framebuffer keeps there.
    SurfaceHandle surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888));
    if (!surface ||
        SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB888, surface->pixels, surface->pitch) != 0) {
        error = SDL_GetError();
        return false;
    }
    Bytes png;
    SDL_RWops* stream = buffer_stream(png);
    if (!stream || IMG_SavePNG_RW(surface.get(), stream, 1) != 0 || png.empty()) {
        error = std::string("cannot encode the PNG: ") + IMG_GetError();
        return false;
    }
    return write_whole_file(file, png, error);
}

}  // namespace korvalin::sdl
