/*
 * Looks up header values in a reply head kept as raw text, without copying it. The lines are
 * walked one at a time, a leading status line is passed over, and the first line of blanks stops
 * the walk. EndsHead applies that same blank-line test to a single line.
 */
#include "http/ReceivedHead.h"

#include <algorithm>
#include <utility>

namespace melvora {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Blanks off both ends, and the line break off the end.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (IsBlank(text.back()) || text.back() == '\r' || text.back() == '\n')) {
        text.remove_suffix(1);
    }
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    return text;
}

bool EqualsIgnoringCase(std::string_view left, std::string_view right) {
    return std::equal(left.begin(), left.end(), right.begin(), right.end(),
                      [](char a, char b) { return (a | 0x20) == (b | 0x20); });
}

}  // namespace

std::optional<std::string_view> ReceivedHead::LastValue(std::string_view name) const {
    std::optional<std::string_view> found;
    std::string_view rest = headerText;
    bool first = true;
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        const std::string_view line =
            end == std::string_view::npos ? rest : rest.substr(0, end + 1);
        rest.remove_prefix(line.size());
        // std::exchange makes this true on the first pass only, so a later line that starts with
        // HTTP/ is read as an ordinary header.
        if (std::exchange(first, false) && line.starts_with("HTTP/")) {
            continue;
        }
        const std::string_view trimmed = Trim(line);
        if (trimmed.empty()) {
            break;
        }
        const auto colon = trimmed.find(':');
        if (colon != std::string_view::npos &&
            EqualsIgnoringCase(Trim(trimmed.substr(0, colon)), name)) {
            // Each later match overwrites this one, so the last line of the name wins; the view
            // points into headerText, which must outlive it.
            found = Trim(trimmed.substr(colon + 1));
        }
    }
    return found;
}

bool EndsHead(std::string_view line) {
    return Trim(line).empty();
}

}  // namespace melvora
