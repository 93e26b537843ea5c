/*
 * Matches the window list against the process list one window at a time, skipping any test whose
 * argument is empty, and stops at the first window that passes the rest. Process names fold ASCII
 * case, classes compare byte for byte, and titles are searched inside the quoted title.
 */
#include "docking/WindowMatching.h"

#include <algorithm>

#include "text/TextSearch.h"

namespace melvora {

namespace {

bool EqualFoldingAscii(const Text& left, const Text& right) {
    return left.size() == right.size() &&
           std::equal(left.str().begin(), left.str().end(), right.str().begin(),
                      [](char a, char b) { return FoldAsciiCase(a) == FoldAsciiCase(b); });
}

bool OwnedByProcessNamed(const WindowEntry& window, const std::vector<ProcessEntry>& processes,
                         const Text& processName) {
    // Several processes may share a name, so a window passes when any one of them has its process
    // id; a window with processId 0 passes only through a process whose id is 0.
    return std::any_of(processes.begin(), processes.end(), [&](const ProcessEntry& process) {
        return EqualFoldingAscii(process.exeName, processName) &&
               process.processId == window.processId;
    });
}

bool TitleMatches(const WindowEntry& window, const Text& title) {
    // For the title "Music" the text searched is "'Music'", so "'Mus" and "sic'" match but "Mus'"
    // does not.
    return ContainsText(Text("'") + window.title + Text("'"), title.view());
}

}  // namespace

WindowHandle MatchProcessWindow(const std::vector<ProcessEntry>& processes,
                                const std::vector<WindowEntry>& windows, const Text& processName,
                                const Text& className, const Text& title) {
    if (processName.empty() && className.empty() && title.empty()) {
        return kNoWindowSought;
    }
    for (const WindowEntry& window : windows) {
        if (!processName.empty() && !OwnedByProcessNamed(window, processes, processName)) {
            continue;
        }
        if (!className.empty() && window.className != className) {
            continue;
        }
        if (!title.empty() && !TitleMatches(window, title)) {
            continue;
        }
        return window.handle;
    }
    // Also the answer for an empty window list, since the loop then never runs.
    return kNoWindowFound;
}

}  // namespace melvora
