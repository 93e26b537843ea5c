#include "app/tests/WindowManagerHints.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <regex>
#include <sstream>

namespace melvora::testing {

namespace {

struct PipeClose {
    void operator()(FILE* pipe) const { pclose(pipe); }
};

// The text after "PROPERTY = " in xprop's one-line form; empty when the property is missing.
std::string ValueOf(const std::string& output) {
    const auto equals = output.find(" = ");
    if (equals == std::string::npos) {
        return {};
    }
    std::string value = output.substr(equals + 3);
    while (!value.empty() && (value.back() == '\n' || value.back() == ' ')) {
        value.pop_back();
    }
    return value;
}

// The comma-separated items of a value.
std::vector<std::string> Items(const std::string& value) {
    std::vector<std::string> items;
    std::istringstream stream(value);
    for (std::string item; std::getline(stream, item, ',');) {
        item.erase(0, item.find_first_not_of(' '));
        if (!item.empty()) {
            items.push_back(item);
        }
    }
    return items;
}

std::optional<WindowSize> SizeAfter(const std::string& output, const std::string& label) {
    std::smatch match;
    if (!std::regex_search(output, match, std::regex(label + R"(: (\d+) by (\d+))"))) {
        return std::nullopt;
    }
    return WindowSize{std::stoi(match[1]), std::stoi(match[2])};
}

}  // namespace

std::string WindowManagerHints::Xprop(std::optional<uint32_t> window, const std::string& property) {
    // The display name is ours (":N") and the property a fixed atom name; neither needs quoting.
    const std::string target = window ? "-id " + std::to_string(*window) : std::string("-root");
    const std::string command =
        "xprop -display " + m_displayName + " " + target + " -notype " + property + " 2>/dev/null";
    // NOLINTNEXTLINE(cert-env33-c): the test's own command line; its output is what is wanted.
    const std::unique_ptr<FILE, PipeClose> pipe(popen(command.c_str(), "r"));
    if (!pipe) {
        return {};
    }
    std::string output;
    std::array<char, 512> buffer{};
    for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0;) {
        output.append(buffer.data(), got);
    }
    return output;
}

std::optional<NormalHints> WindowManagerHints::NormalHintsOf(uint32_t window) {
    // xprop spells the size hints out a line each: "program specified minimum size: W by H".
    const std::string output = Xprop(window, "WM_NORMAL_HINTS");
    if (output.find("WM_NORMAL_HINTS:") == std::string::npos) {
        return std::nullopt;
    }
    return NormalHints{.minimum = SizeAfter(output, "minimum size"),
                       .maximum = SizeAfter(output, "maximum size")};
}

std::optional<MotifHints> WindowManagerHints::MotifHintsOf(uint32_t window) {
    const auto words = Items(ValueOf(Xprop(window, "_MOTIF_WM_HINTS")));
    if (words.size() < 3) {
        return std::nullopt;
    }
    const auto word = [&](std::size_t index) {
        return static_cast<uint32_t>(std::strtoul(words[index].c_str(), nullptr, 0));
    };
    return MotifHints{.flags = word(0), .functions = word(1), .decorations = word(2)};
}

std::vector<std::string> WindowManagerHints::AllowedActionsOf(uint32_t window) {
    return Items(ValueOf(Xprop(window, "_NET_WM_ALLOWED_ACTIONS")));
}

std::optional<uint32_t> WindowManagerHints::ActiveWindow() {
    // "_NET_ACTIVE_WINDOW: window id # 0x400007"
    const std::string output = Xprop(std::nullopt, "_NET_ACTIVE_WINDOW");
    const auto hash = output.find('#');
    if (hash == std::string::npos) {
        return std::nullopt;
    }
    const auto window = static_cast<uint32_t>(std::strtoul(output.c_str() + hash + 1, nullptr, 0));
    if (window == 0) {
        return std::nullopt;
    }
    return window;
}

}  // namespace melvora::testing
