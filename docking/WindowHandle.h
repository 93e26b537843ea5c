#pragma once

#include <cstdint>

namespace melvora {

// A top-level window as the window system names it (an X window id under X11): the program's
// own window, and every window the lookup reports or is asked about.
using WindowHandle = uint32_t;

// The window lookup answers with these two when it was asked for nothing and when no window
// qualifies. Neither names a window (X ids use only the low 29 bits), so every window-system
// call given one of them reports "no such window".
inline constexpr WindowHandle kNoWindowSought = 0;
// -1 as a 32-bit handle.
inline constexpr WindowHandle kNoWindowFound = 0xFFFFFFFFU;

}  // namespace melvora
