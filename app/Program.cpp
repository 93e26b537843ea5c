/*
 * Wires the song search, the track services and the player into the main window's handlers, and
 * optionally into desktop media controls on a bus. The handlers capture `this` and run on the
 * window's task threads, so every member they use is declared, and built, before the window. End
 * cancels and joins the window's tasks before any member goes.
 */
#include "app/Program.h"

#include "activation/ActivateTrack.h"

namespace melvora {

// `parts.endpoints` is copied into the search before the track services, built later, move it
// away.
Program::Program(ProgramParts parts)
    : m_search(parts.endpoints),
      m_musicFolder(std::move(parts.musicFolder)),
      m_trackServices(std::move(parts.endpoints), std::move(parts.configFolder)),
      m_player(parts.player),
      m_window(
          parts.windowSystem,
          [this](const Text& keyword, SearchReport& report, const CancellationToken& token) {
              m_search.SearchSongs(keyword, report, token);
          },
          {.activate =
               [this](const activation::TrackRequest& track, TrackReport& report,
                      const CancellationToken& token) {
                   activation::ActivateTrack(track, m_musicFolder, m_player, report, &token,
                                             &m_trackServices);
               },
           .stop = [this] { StopPlayback(); }},
          m_musicFolder) {
    // Without a bus, no media controls are offered and `m_mediaControls` stays empty.
    if (parts.mediaControlsBus) {
        m_mediaControls = std::make_unique<mpris::MprisService>(
            *parts.mediaControlsBus, m_player,
            mpris::MprisActions{.stop = [this] { StopPlayback(); },
                                .raise = [this] { RaiseWindow(); }});
    }
}

// Joins the task threads first, while the search, services and player their handlers call are
// still alive.
Program::~Program() {
    End();
}

void Program::StopPlayback() {
    activation::StopPlayback(m_player);
}

void Program::RaiseWindow() {
    // Clears only the minimised bit and keeps the rest of the window state.
    m_window.setWindowState(m_window.windowState() & ~Qt::WindowMinimized);
    m_window.show();
    m_window.raise();
    m_window.activateWindow();
}

void Program::End() {
    m_window.EndDownload();
    m_window.EndSearches();
}

}  // namespace melvora
