#pragma once

#include <cstdint>
#include <ostream>

namespace melvora::testing {

// A place on the screen or in a window's client area, in pixels, as the whole-program tests
// compare and print them.
struct Point {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const Point&, const Point&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Point& point) {
        return out << "(" << point.x << ", " << point.y << ")";
    }
};

}  // namespace melvora::testing
