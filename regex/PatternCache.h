#pragma once

#include <memory>
#include <string_view>

#include "regex/Utf16Pattern.h"

namespace melvora {

// The compiled form of `pattern`, from the calling thread's cache of recently used patterns when
// it is there. Compiling, JIT compilation above all, costs far more than most runs: the program
// runs the same few patterns over and over (the charset pattern on every reply). Empty when the
// engine rejects the pattern; a rejected pattern is not kept.
std::shared_ptr<const Utf16Pattern> CompiledPattern(std::u16string_view pattern,
                                                    LetterMatching letters, LineAnchors anchors);

}  // namespace melvora
