#pragma once

#include <optional>
#include <string_view>

namespace melvora {

// The head of one reply as it arrived: its status code and its raw header text, the status line
// first and every line with its line break.
struct ReceivedHead {
    long statusCode = 0;
    std::string_view headerText;

    // The value of the last header line of that name (case ignored), without the blanks and the
    // line break around it; nullopt when the head has no such line. A line of blanks ends the
    // head.
    [[nodiscard]] std::optional<std::string_view> LastValue(std::string_view name) const;
};

// True for the line that ends a head: nothing but blanks and its line break.
bool EndsHead(std::string_view line);

}  // namespace melvora
