// The engine's key codes, as every key hook receives them.
#include "app/ApplicationSDL.h"

#include <gtest/gtest.h>

// The table expects F1 to F12 to map to the consecutive codes 282 to 293, and F13 to map to 0.
// Shift and caps lock each raise a letter, but together they cancel out. Control with c gives 3. A
// keypad digit counts only with num lock on. A code beyond ASCII passes through unchanged. Keys
// that type nothing give 0.
TEST(KeyTest, TranslatesKeysToEngineCodes)
{
    const struct {
        const char* name;
        SDL_Keycode key;
        Uint16 modifiers;
        int expected;
    } cases[] = {
        {"up", SDLK_UP, 0, 273},
        {"down", SDLK_DOWN, 0, 274},
        {"right", SDLK_RIGHT, 0, 275},
        {"left", SDLK_LEFT, 0, 276},
        {"insert", SDLK_INSERT, 0, 277},
        {"home", SDLK_HOME, 0, 278},
        {"end", SDLK_END, 0, 279},
        {"page up", SDLK_PAGEUP, 0, 280},
        {"page down", SDLK_PAGEDOWN, 0, 281},
        {"delete", SDLK_DELETE, 0, 127},
        {"F1", SDLK_F1, 0, 282},
        {"F9", SDLK_F9, 0, 290},
        {"F12", SDLK_F12, 0, 293},
        {"right shift", SDLK_RSHIFT, 0, 303},
        {"left shift", SDLK_LSHIFT, KMOD_LSHIFT, 304},
        {"right control", SDLK_RCTRL, 0, 305},
        {"left control", SDLK_LCTRL, 0, 306},
        {"escape", SDLK_ESCAPE, 0, 27},
        {"return", SDLK_RETURN, 0, 13},
        {"space", SDLK_SPACE, 0, 32},
        {"letter", SDLK_a, 0, 'a'},
        {"shifted letter", SDLK_q, KMOD_LSHIFT, 'Q'},
        {"caps lock letter", SDLK_q, KMOD_CAPS, 'Q'},
        {"shift cancels caps lock", SDLK_q, KMOD_CAPS | KMOD_RSHIFT, 'q'},
        {"control letter", SDLK_c, KMOD_LCTRL, 3},
        {"digit", SDLK_5, 0, '5'},
        {"keypad digit with num lock", SDLK_KP_7, KMOD_NUM, '7'},
        {"keypad digit without num lock", SDLK_KP_7, 0, 0},
        {"layout character beyond ASCII", 0xF8, 0, 0xF8},
        {"alt types nothing", SDLK_LALT, 0, 0},
        {"caps lock key types nothing", SDLK_CAPSLOCK, 0, 0},
        {"F13 types nothing", SDLK_F13, 0, 0},
    };
    // Each case is checked on its own, and a failure names the case.
    for (const auto& c : cases)
        EXPECT_EQ(translateKey(c.key, c.modifiers), c.expected) << c.name;
}
