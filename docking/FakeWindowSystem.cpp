/*
 * Stands in for a window system with a vector of windows, counting the requests and enumerations
 * made of it. Announcements are modelled by a set of pending events and an eventfd that Announce
 * feeds only while watching. TakeEvents drains both together.
 */
#include "docking/FakeWindowSystem.h"

#include <sys/eventfd.h>

#include <algorithm>
#include <cstdint>
#include <utility>

namespace melvora {

// Non-blocking, so TakeEvents can read when nothing is pending without waiting.
FakeWindowSystem::FakeWindowSystem() : m_events(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

bool FakeWindowSystem::SetAlwaysOnTop(WindowHandle window, bool onTop) {
    m_requests.push_back({.window = window, .onTop = onTop});
    // The request is recorded whether or not it succeeds.
    return m_available;
}

void FakeWindowSystem::CollectVisibleWindows(std::vector<WindowEntry>& collected) {
    ++m_enumerations;
    // The first enumeration starts the watching that StopWatching ends.
    m_watching = true;
    for (const Window& window : m_windows) {
        if (window.visible) {
            collected.push_back(window.entry);
        }
    }
}

bool FakeWindowSystem::IsWindowVisible(WindowHandle handle) {
    Window* window = Find(handle);
    if (window == nullptr) {
        return false;
    }
    const bool visible = window->visible;
    // The visibility is read before the window is erased, so the caller sees the window visible
    // and then finds it gone.
    if (window->closesWhenTested) {
        // The index comes from the pointer's offset into the vector's storage.
        m_windows.erase(m_windows.begin() + (window - m_windows.data()));
    }
    return visible;
}

std::optional<TargetRect> FakeWindowSystem::OuterRect(WindowHandle handle) {
    const Window* window = Find(handle);
    if (window == nullptr) {
        return std::nullopt;
    }
    return window->outerRect;
}

void FakeWindowSystem::StopWatching() {
    m_watching = false;
    // Draining here leaves nothing announced before the stop readable afterwards.
    m_followed = kNoWindowFound;
    TakeEvents();
}

WindowEvents FakeWindowSystem::TakeEvents() {
    uint64_t count = 0;
    // Nothing to read leaves the counter as it is (EAGAIN); either way it is 0 afterwards.
    [[maybe_unused]] const ssize_t read = ::read(m_events.Get(), &count, sizeof count);
    return std::exchange(m_pending, {});
}

void FakeWindowSystem::SetWindows(std::vector<Window> windows) {
    m_windows = std::move(windows);
    Announce({.windowsChanged = true});
}

void FakeWindowSystem::MoveWindow(WindowHandle handle, const TargetRect& outerRect) {
    if (Window* window = Find(handle)) {
        window->outerRect = outerRect;
        // Only the followed window's moves are announced; other windows can move silently.
        if (handle == m_followed) {
            Announce({.followedMoved = true});
        }
    }
}

void FakeWindowSystem::SetVisible(WindowHandle handle, bool visible) {
    if (Window* window = Find(handle)) {
        window->visible = visible;
        // A change of visibility counts as a change of the list.
        Announce({.windowsChanged = true});
    }
}

FakeWindowSystem::Window* FakeWindowSystem::Find(WindowHandle handle) {
    const auto found = std::find_if(m_windows.begin(), m_windows.end(), [&](const Window& window) {
        return window.entry.handle == handle;
    });
    return found == m_windows.end() ? nullptr : &*found;
}

void FakeWindowSystem::Announce(const WindowEvents& events) {
    if (!m_watching) {
        return;
    }
    // Events are merged until taken. Each announcement adds 1 to the eventfd counter, and the
    // single read in TakeEvents clears it.
    m_pending |= events;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(m_events.Get(), &one, sizeof one);
}

}  // namespace melvora
