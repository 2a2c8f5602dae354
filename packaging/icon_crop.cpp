// Cuts a square out of one of the game's screenshots and scales it to an
// icon: korvalin_icon_crop SHOT.png ICON.png X Y SIDE ICON_SIDE
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Frees its surface on every return path. SDL_FreeSurface accepts null, so a failed load needs no
// special case, but a copy of this struct would free the surface twice.
struct Surface {
    SDL_Surface* s;
    ~Surface() { SDL_FreeSurface(s); }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fprintf(stderr, "usage: %s SHOT.png ICON.png X Y SIDE ICON_SIDE\n", argv[0]);
        return 2;
    }
    // SIDE is used for both width and height. atoi turns text without a number into 0, which the
    // check below refuses for the two sides.
    const SDL_Rect from{std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[5])};
    const int side = std::atoi(argv[6]);
    Surface loaded{IMG_Load(argv[1])};
    if (!loaded.s) {
        std::fprintf(stderr, "icon_crop: cannot read %s: %s\n", argv[1], IMG_GetError());
        return 1;
    }
    // With X 100 and SIDE 512 the screenshot must be at least 612 pixels wide.
    if (from.x < 0 || from.y < 0 || from.w <= 0 || side <= 0 || from.x + from.w > loaded.s->w ||
        from.y + from.h > loaded.s->h) {
        std::fprintf(stderr, "icon_crop: the square %dx%d at %d,%d is not inside the %dx%d screenshot\n", from.w,
                     from.h, from.x, from.y, loaded.s->w, loaded.s->h);
        return 1;
    }
    // SDL_SoftStretchLinear needs both surfaces in one 32-bit format, whatever format the PNG was
    // loaded in.
    Surface pixels{SDL_ConvertSurfaceFormat(loaded.s, SDL_PIXELFORMAT_RGB888, 0)};
    Surface icon{SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_RGB888)};
    SDL_Rect to{0, 0, side, side};
    // The order matters: nothing is scaled from a null surface, and no icon is written unless the
    // scaling worked.
    if (!pixels.s || !icon.s || SDL_SoftStretchLinear(pixels.s, &from, icon.s, &to) != 0 ||
        IMG_SavePNG(icon.s, argv[2]) != 0) {
        std::fprintf(stderr, "icon_crop: cannot make %s: %s\n", argv[2], SDL_GetError());
        return 1;
    }
    return 0;
}
