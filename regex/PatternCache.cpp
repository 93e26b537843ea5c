#include "regex/PatternCache.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace melvora {

namespace {

// More than the program's own patterns; few enough that a lookup is a short scan.
constexpr std::size_t kCachedPatterns = 16;

struct CachedPattern {
    std::u16string pattern;
    LetterMatching letters;
    LineAnchors anchors;
    std::shared_ptr<const Utf16Pattern> compiled;
};

}  // namespace

std::shared_ptr<const Utf16Pattern> CompiledPattern(std::u16string_view pattern,
                                                    LetterMatching letters, LineAnchors anchors) {
    // One cache per thread: no lock, and a pattern is shared across threads only as the
    // immutable object it already is.
    thread_local std::vector<CachedPattern> cache;
    const auto hit = std::ranges::find_if(cache, [&](const CachedPattern& entry) {
        return entry.letters == letters && entry.anchors == anchors && entry.pattern == pattern;
    });
    if (hit != cache.end()) {
        // The most recently used stay at the front, the least recently used go first.
        std::rotate(cache.begin(), hit, hit + 1);
        return cache.front().compiled;
    }
    std::shared_ptr<const Utf16Pattern> compiled = Utf16Pattern::Compile(pattern, letters, anchors);
    if (!compiled) {
        return nullptr;
    }
    if (cache.size() == kCachedPatterns) {
        cache.pop_back();
    }
    cache.insert(cache.begin(), CachedPattern{.pattern = std::u16string(pattern),
                                              .letters = letters,
                                              .anchors = anchors,
                                              .compiled = compiled});
    return compiled;
}

}  // namespace melvora
