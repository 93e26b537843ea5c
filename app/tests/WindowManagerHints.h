#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace melvora::testing {

struct WindowSize {
    int32_t width = 0;
    int32_t height = 0;
    friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

// The sizes of WM_NORMAL_HINTS that the window set; a size it did not set stays empty.
struct NormalHints {
    std::optional<WindowSize> minimum;
    std::optional<WindowSize> maximum;
};

// _MOTIF_WM_HINTS: which window functions and frame decorations the window asks for.
struct MotifHints {
    static constexpr uint32_t kFunctionsGiven = 1U << 0;
    static constexpr uint32_t kDecorationsGiven = 1U << 1;
    static constexpr uint32_t kFunctionAll = 1U << 0;
    static constexpr uint32_t kFunctionResize = 1U << 1;
    static constexpr uint32_t kFunctionMaximize = 1U << 4;
    static constexpr uint32_t kFunctionClose = 1U << 5;
    static constexpr uint32_t kDecorationAll = 1U << 0;
    static constexpr uint32_t kDecorationMaximize = 1U << 6;

    uint32_t flags = 0;
    uint32_t functions = 0;
    uint32_t decorations = 0;
};

// Reads, as any X client may, what a window tells the window manager about its size and its
// frame, and what the window manager makes of it. It asks xprop, so that the window tests need
// no X library of their own.
class WindowManagerHints {
public:
    explicit WindowManagerHints(std::string displayName) : m_displayName(std::move(displayName)) {}

    std::optional<NormalHints> NormalHintsOf(uint32_t window);
    std::optional<MotifHints> MotifHintsOf(uint32_t window);
    // The names of the atoms in the window's _NET_WM_ALLOWED_ACTIONS, which the window manager
    // sets: what its frame and menus offer for the window.
    std::vector<std::string> AllowedActionsOf(uint32_t window);
    // The window the window manager names in _NET_ACTIVE_WINDOW; empty when none.
    std::optional<uint32_t> ActiveWindow();

private:
    // What xprop prints for one property of `window` (the root window when empty), types left
    // out; empty when xprop fails.
    std::string Xprop(std::optional<uint32_t> window, const std::string& property);

    std::string m_displayName;
};

}  // namespace melvora::testing
