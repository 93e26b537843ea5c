#pragma once

#include "docking/WindowSystem.h"

namespace melvora {

// The window system of a display the program cannot reach (an off-screen platform): every
// request fails, nothing happens and no window is ever seen.
class NullWindowSystem : public WindowSystem {
public:
    bool SetAlwaysOnTop(WindowHandle /*window*/, bool /*onTop*/) override { return false; }
    void CollectVisibleWindows(std::vector<WindowEntry>& /*collected*/) override {}
    bool IsWindowVisible(WindowHandle /*handle*/) override { return false; }
    std::optional<TargetRect> OuterRect(WindowHandle /*handle*/) override { return std::nullopt; }
};

}  // namespace melvora
