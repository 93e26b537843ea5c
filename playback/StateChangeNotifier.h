#pragma once

#include <functional>
#include <mutex>
#include <utility>

namespace melvora::playback {

// The one function a player calls after each change of its state (Player::WhenStateChanges).
// It is called under a lock of its own, so replacing it waits for a call that is under way.
class StateChangeNotifier {
public:
    void Set(std::function<void()> changed) {
        std::lock_guard lock(m_mutex);
        m_changed = std::move(changed);
    }

    void Notify() {
        std::lock_guard lock(m_mutex);
        if (m_changed) {
            m_changed();
        }
    }

private:
    std::mutex m_mutex;
    std::function<void()> m_changed;
};

}  // namespace melvora::playback
