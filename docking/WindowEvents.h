#pragma once

namespace melvora {

// What the window system saw change since it was last asked (see WindowLookup::TakeEvents).
struct WindowEvents {
    // The windows themselves: which ones there are, or one's visibility, process, class or title.
    bool windowsChanged = false;
    // The followed window (see WindowLookup::Follow) moved or changed its size.
    bool followedMoved = false;

    [[nodiscard]] bool Any() const { return windowsChanged || followedMoved; }
    WindowEvents& operator|=(const WindowEvents& other) {
        windowsChanged = windowsChanged || other.windowsChanged;
        followedMoved = followedMoved || other.followedMoved;
        return *this;
    }
    friend bool operator==(const WindowEvents&, const WindowEvents&) = default;
};

}  // namespace melvora
