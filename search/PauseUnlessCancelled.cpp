#include "search/PauseUnlessCancelled.h"

#include <condition_variable>
#include <mutex>

namespace melvora {

bool PauseUnlessCancelled(std::chrono::milliseconds pause, const CancellationToken& cancellation) {
    std::mutex mutex;
    std::condition_variable woken;
    bool cancelled = false;
    // Declared before the lock below, so it is dropped after the lock is released: dropping it
    // waits for a callback still running on the cancelling thread, which needs the mutex.
    const CancellationToken::Registration registration = cancellation.OnCancel([&] {
        {
            const std::lock_guard lock(mutex);
            cancelled = true;
        }
        woken.notify_all();
    });
    std::unique_lock lock(mutex);
    return !woken.wait_for(lock, pause, [&] { return cancelled; });
}

}  // namespace melvora
