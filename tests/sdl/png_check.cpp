// Checks a screenshot: its size, that it is a picture and not one flat
// colour, and the colour of chosen pixels.
//   png_check FILE --size WxH [--min-colours N] [--pixel X,Y,RRGGBB[,TOLERANCE]]...
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_set>

namespace {

// SDL surfaces must go back through SDL_FreeSurface, so this deleter lets a unique_ptr release
// them on each of main's return paths; unique_ptr skips it for a null pointer.
struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

int fail(const std::string& why) {
    std::fprintf(stderr, "png_check: %s\n", why.c_str());
    return 1;
}

// Assumes four bytes per pixel and coordinates inside the image; the callers ensure both. Rows are
// stepped by pitch because SDL may pad them beyond width * 4, and the copy avoids reading through
// a cast pointer.
Uint32 pixel(const SDL_Surface* s, int x, int y) {
    const auto* row = static_cast<const Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
    Uint32 v = 0;
    SDL_memcpy(&v, row + static_cast<std::ptrdiff_t>(x) * 4, 4);
    return v;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return fail("usage: png_check FILE --size WxH [--min-colours N] [--pixel X,Y,RRGGBB[,TOLERANCE]]...");
    Surface loaded(IMG_Load(argv[1]));
    if (!loaded) return fail(std::string("cannot read ") + argv[1] + ": " + IMG_GetError());
    // Whatever the file's own format, pixel() needs 32-bit pixels, so everything after this works
    // on the converted copy.
    Surface img(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!img) return fail(SDL_GetError());
    // Mismatches are counted so that one run reports them all, while malformed options end the run
    // at once.
    int failures = 0;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option at the end of the line gets an empty value, which the sscanf checks of --size
        // and --pixel refuse.
        const char* value = i + 1 < argc ? argv[i + 1] : "";
        if (arg == "--size") {
            ++i;
            int w = 0, h = 0;
            if (std::sscanf(value, "%dx%d", &w, &h) != 2) return fail("--size needs WxH");
            if (img->w != w || img->h != h) {
                std::fprintf(stderr, "png_check: the image is %dx%d, not %dx%d\n", img->w, img->h, w, h);
                ++failures;
            }
        } else if (arg == "--min-colours") {
            ++i;
            const std::size_t wanted = std::strtoul(value, nullptr, 10);
            std::unordered_set<Uint32> colours;
            // The scan stops after the row that reaches the wanted number, so a count printed as
            // too low covers the whole image.
            for (int y = 0; y < img->h && colours.size() < wanted; ++y)
                for (int x = 0; x < img->w; ++x) colours.insert(pixel(img.get(), x, y) | 0xFF000000u);
            if (colours.size() < wanted) {
                std::fprintf(stderr, "png_check: only %zu colours, wanted at least %zu\n", colours.size(), wanted);
                ++failures;
            }
        } else if (arg == "--pixel") {
            ++i;
            int x = 0, y = 0, tolerance = 8;
            unsigned rgb = 0;
            // Three conversions are enough: "10,20,ff8000" leaves the tolerance at 8.
            if (std::sscanf(value, "%d,%d,%6x,%d", &x, &y, &rgb, &tolerance) < 3)
                return fail("--pixel needs X,Y,RRGGBB[,TOLERANCE]");
            if (x < 0 || y < 0 || x >= img->w || y >= img->h)
                return fail(std::string("pixel outside the image: ") + value);
            Uint8 r, g, b, a;
            SDL_GetRGBA(pixel(img.get(), x, y), img->format, &r, &g, &b, &a);
            // For ff8000 this gives 255, 128 and 0. With tolerance 8 a red of 247 still passes and
            // 246 does not.
            const int er = static_cast<int>(rgb >> 16 & 0xFF), eg = static_cast<int>(rgb >> 8 & 0xFF),
                      eb = static_cast<int>(rgb & 0xFF);
            if (std::abs(r - er) > tolerance || std::abs(g - eg) > tolerance || std::abs(b - eb) > tolerance) {
                std::fprintf(stderr, "png_check: pixel %d,%d is %02x%02x%02x, not %06x (within %d)\n", x, y, r, g, b,
                             rgb, tolerance);
                ++failures;
            }
        } else {
            return fail("unknown option " + arg);
        }
    }
    if (failures == 0) std::printf("png_check: %s is %dx%d and as expected\n", argv[1], img->w, img->h);
    return failures == 0 ? 0 : 1;
}
