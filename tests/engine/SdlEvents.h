// SDL events that the input and main-loop tests feed to the program.
#pragma once

#include <SDL.h>

inline SDL_Event KeyDown(SDL_Keycode key, Uint16 modifiers = KMOD_NONE) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key;
    event.key.keysym.mod = modifiers;
    return event;
}
