#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace melvora::testing {

// A test's own X connection that watches frames move: every position the X server reports for a
// watched frame is recorded in the order the server sent it, with the time it came in. So a test
// waits for a move to happen instead of polling for it, and can tell in which order moves came.
class FrameWatch {
public:
    using Clock = std::chrono::steady_clock;

    struct Move {
        int32_t x = 0;
        int32_t y = 0;
        Clock::time_point at;
    };

    // Null when the display cannot be reached.
    static std::unique_ptr<FrameWatch> Connect(const std::string& displayName);

    ~FrameWatch();
    FrameWatch(const FrameWatch&) = delete;
    FrameWatch& operator=(const FrameWatch&) = delete;

    // Watches the frame of `window` (its child of the root); false when the window is gone. The
    // moves recorded start here.
    bool Watch(uint32_t window);

    // Takes the reports until one about the frame of `window`, later than the one the last wait
    // for it gave, satisfies `wanted`; waits for them up to `limit`. That report's move, or empty
    // at the limit. The limit guards against a hang and is never a measurement.
    std::optional<Move> WaitUntil(uint32_t window, const std::function<bool(const Move&)>& wanted,
                                  std::chrono::milliseconds limit = std::chrono::seconds(10));
    // The same for a move that puts the frame at (x, y).
    std::optional<Move> WaitUntilAt(uint32_t window, int32_t x, int32_t y,
                                    std::chrono::milliseconds limit = std::chrono::seconds(10));

    // Every move of the frame of `window` taken so far, oldest first, after taking what has come.
    std::vector<Move> MovesOf(uint32_t window);

private:
    class Connection;
    explicit FrameWatch(std::unique_ptr<Connection> connection);
    std::unique_ptr<Connection> m_connection;
    // Per watched window, how many of its moves the waits have passed over.
    std::map<uint32_t, size_t> m_passed;
};

}  // namespace melvora::testing
