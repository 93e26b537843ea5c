#include "search/DeviceId.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <string_view>
#include <system_error>

namespace melvora {

namespace {

constexpr std::size_t kIdDigits = 32;
constexpr std::string_view kFileName = "device-id";
// A file bigger than this is no id of ours; it is not read whole.
constexpr std::size_t kLongestFile = 64;

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The id a file holds, or empty when it holds anything else.
std::string IdInFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return {};
    }
    std::string content(kLongestFile + 1, '\0');
    in.read(content.data(), static_cast<std::streamsize>(content.size()));
    content.resize(static_cast<std::size_t>(in.gcount()));
    if (content.ends_with('\n')) {
        content.pop_back();
    }
    if (content.size() != kIdDigits || !std::all_of(content.begin(), content.end(), IsHexDigit)) {
        return {};
    }
    return content;
}

std::array<uint32_t, 4> RandomWords() {
    std::array<uint32_t, 4> words{};
    try {
        std::random_device device;
        std::generate(words.begin(), words.end(), std::ref(device));
    } catch (const std::system_error&) {
        // No entropy source could be opened. The clock, the process and a per-process counter
        // still make an id that no other copy of the program shares.
        static std::atomic<uint64_t> calls{0};
        std::seed_seq seed{
            static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()),
            static_cast<uint64_t>(getpid()), calls.fetch_add(1)};
        std::mt19937 engine(seed);
        std::generate(words.begin(), words.end(), std::ref(engine));
    }
    return words;
}

std::string RandomId() {
    constexpr std::string_view kDigits = "0123456789abcdef";
    std::string id;
    for (const uint32_t word : RandomWords()) {
        for (int shift = 28; shift >= 0; shift -= 4) {
            id.push_back(kDigits[(word >> shift) & 0xF]);
        }
    }
    return id;
}

// Writes `id` whole under a name of this process, then renames it into place, so no reader
// ever sees half an id. A step that fails leaves no temporary file behind.
void StoreId(const std::filesystem::path& folder, const std::string& id) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        return;
    }
    const std::filesystem::path target = folder / kFileName;
    const std::filesystem::path temporary =
        folder / (std::string(kFileName) + "." + std::to_string(getpid()) + ".tmp");
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << id;
        out.close();
        if (!out) {
            std::filesystem::remove(temporary, error);
            return;
        }
    }
    std::filesystem::rename(temporary, target, error);
    if (error) {
        std::filesystem::remove(temporary, error);
    }
}

std::filesystem::path AbsoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) {
        return {};
    }
    std::filesystem::path path(value);
    return path.is_absolute() ? path : std::filesystem::path();
}

}  // namespace

std::filesystem::path ConfigFolder() {
    if (std::filesystem::path base = AbsoluteFromEnvironment("XDG_CONFIG_HOME"); !base.empty()) {
        return base / "melvora";
    }
    if (std::filesystem::path home = AbsoluteFromEnvironment("HOME"); !home.empty()) {
        return home / ".config" / "melvora";
    }
    return {};
}

std::string LoadOrMakeDeviceId(const std::filesystem::path& folder) {
    // A relative folder would land wherever the program happens to run.
    if (folder.empty() || !folder.is_absolute()) {
        return RandomId();
    }
    if (std::string kept = IdInFile(folder / kFileName); !kept.empty()) {
        return kept;
    }
    std::string id = RandomId();
    // When the id cannot be kept it still serves this run.
    StoreId(folder, id);
    return id;
}

}  // namespace melvora
