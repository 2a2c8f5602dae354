// Draws the game's icon drawing (assets/icons/icon_big.svg, the picture its
// reminders carry too) as a square PNG: korvalin_icon_render ICON.svg ICON.png SIDE
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Frees the surface on each way out of main after loading; SDL_FreeSurface ignores null, so a
// failed load needs no special case.
struct Surface {
    SDL_Surface* s;
    ~Surface() { SDL_FreeSurface(s); }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s ICON.svg ICON.png SIDE\n", argv[0]);
        return 2;
    }
    const int side = std::atoi(argv[3]);
    // atoi gives 0 for text that does not start with a number, so "abc" stops here just as 0 or
    // 4097 does.
    if (side <= 0 || side > 4096) {
        std::fprintf(stderr, "icon_render: the side is 1 to 4096 pixels, not %s\n", argv[3]);
        return 2;
    }
    SDL_RWops* in = SDL_RWFromFile(argv[1], "rb");
    if (!in) {
        std::fprintf(stderr, "icon_render: cannot read %s: %s\n", argv[1], SDL_GetError());
        return 1;
    }
    Surface icon{IMG_LoadSizedSVG_RW(in, side, side)};
    SDL_RWclose(in);
    // The loader keeps the drawing's proportions: a 200 by 100 SVG at side 64 comes out 64 by 32
    // and is refused.
    if (!icon.s || icon.s->w != side || icon.s->h != side) {
        std::fprintf(stderr, "icon_render: cannot draw %s at %dx%d: %s\n", argv[1], side, side, IMG_GetError());
        return 1;
    }
    if (IMG_SavePNG(icon.s, argv[2]) != 0) {
        std::fprintf(stderr, "icon_render: cannot write %s: %s\n", argv[2], IMG_GetError());
        return 1;
    }
    return 0;
}
