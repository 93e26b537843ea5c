#pragma once

#include <QDBusConnection>
#include <filesystem>
#include <memory>
#include <optional>

#include "activation/TrackServices.h"
#include "app/MainWindow.h"
#include "app/mpris/MprisService.h"
#include "docking/WindowSystem.h"
#include "playback/Player.h"
#include "search/Endpoints.h"
#include "search/SongSearch.h"

namespace melvora {

// What the program is made of that differs between a real run and a test of the whole window.
struct ProgramParts {
    WindowSystem& windowSystem;
    Endpoints endpoints;
    // Chosen once at start-up; the window's created event makes it, downloads go there.
    std::filesystem::path musicFolder;
    playback::Player& player;
    // Where the program keeps what it must remember between runs (the device id).
    std::filesystem::path configFolder;
    // The bus to offer the desktop's media controls on (the session bus); none offers none.
    std::optional<QDBusConnection> mediaControlsBus = std::nullopt;
};

// The program wired together: the main window, its search task running the song search, its
// double-click and stop button running the track activation and the player, and the desktop's
// media controls driving the same player.
class Program {
public:
    explicit Program(ProgramParts parts);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    MainWindow& Window() { return m_window; }
    [[nodiscard]] const SongSearch& Search() const { return m_search; }

    // Cancels the running download and search and waits for their threads.
    void End();

private:
    // The stop button's handler, which the media controls' Stop shares.
    void StopPlayback();
    // Shows the window, also from minimised, and makes it the active one.
    void RaiseWindow();

    SongSearch m_search;
    std::filesystem::path m_musicFolder;
    activation::TrackServices m_trackServices;
    playback::Player& m_player;
    // Declared after what its task threads use, so they end before it goes.
    MainWindow m_window;
    // Last: it stops hearing of the player and leaves the bus before anything it calls goes.
    std::unique_ptr<mpris::MprisService> m_mediaControls;
};

}  // namespace melvora
