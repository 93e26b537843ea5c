#pragma once

// The desktop the journey test runs on: a private X server with a window manager, the program
// started from a copy of its own, the fake music service, and the ways a user sees and touches
// them (mouse, keyboard, the screen's pixels, the window manager's view).

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/DesktopInput.h"
#include "e2e/FileTree.h"
#include "e2e/ListRows.h"
#include "e2e/PrimarySelection.h"
#include "e2e/ScreenPoint.h"
#include "testing/Eventually.h"
#include "testing/fake_service/FakeCatalogue.h"
#include "testing/fake_service/FakeMusicService.h"
#include "testing/x11/ChildProcess.h"
#include "testing/x11/FakeClient.h"
#include "testing/x11/VirtualDisplay.h"
#include "testing/x11/XWindowProbe.h"

namespace melvora::journey {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::DesktopInput;
using testing::DrawnRow;
using testing::FakeClient;
using testing::FakeHitsFor;
using testing::FakeMusicService;
using testing::FileContent;
using testing::FilesUnder;
using testing::FileTree;
using testing::HttpRequestHead;
using testing::PrimarySelection;
using testing::ScreenRect;
using testing::VirtualDisplay;
using testing::XWindowProbe;

// A safety net per step against hanging, never a measurement.
inline constexpr auto kStepLimit = 30s;
// Long enough for dozens of docking ticks, to show that something does not happen.
inline constexpr auto kManyTicks = 500ms;

inline bool Eventually(const std::function<bool()>& condition) {
    return testing::Eventually(condition, kStepLimit);
}

using testing::Point;

// Places in the main window's client area, from its layout.
inline constexpr Point kSearchBox{86 + 80, 13 + 11};
inline constexpr Point kDockingBox{512 + 40, 17 + 8};
// The result list sits at (4, 15) in the group box at (2, 39), 226 pixels tall.
inline constexpr Point kListOrigin{2 + 4, 39 + 15};
inline constexpr int32_t kListHeight = 226;
// The list shows six rows at a time; more rows scroll.
inline constexpr std::size_t kRowsInView = 6;
// Inside the song column (0 to 120), where a click picks the row.
inline constexpr int32_t kSongColumnX = 60;
// Just right of the line between the hash and the ID columns (120 + 80 + 200): the IDs are short
// and centred in their 120 pixels, so this column of pixels crosses every row where it is blank.
inline constexpr int32_t kBlankColumnX = 120 + 80 + 200 + 8;

// The first two demo hits as the list shows them, tags stripped.
inline constexpr const char* kFirstSong = "Demo 晴空";
inline constexpr const char* kSecondSong = "夜曲 (Demo)";

// What a box's title bar and text say, byte for byte.
inline constexpr const char* kInformationCaption = "信息：";
inline constexpr const char* kQuestionCaption = "提示：";

inline bool HasNonZeroByte(const std::string& bytes) {
    return bytes.find_first_not_of('\0') != std::string::npos;
}

// What every step of the journey stands on; the steps are the test's own.
class JourneyDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = fs::temp_directory_path() / ("melvora-journey-" + std::to_string(::getpid()));
        fs::remove_all(m_folder);
        fs::create_directories(ProgramFolder());
        fs::create_directories(ScratchFolder() / "home");
        // The program keeps its music beside itself, so a copy in a folder of its own keeps the
        // build tree clean and every run independent. Everything else the run writes (the sound,
        // the home folder, the pixels read off the screen) goes to the scratch folder beside it.
        fs::copy_file(MELVORA_PROGRAM, ProgramFolder() / "melvora");
        m_soundFile = ScratchFolder() / "sound.raw";

        // Wide enough that the window docked right of an 800-pixel client is wholly on screen.
        m_display = VirtualDisplay::Start({.width = 1920, .height = 1080});
        ASSERT_NE(m_display, nullptr) << "Xvfb with openbox did not start";
        m_probe = XWindowProbe::Connect(m_display->Name());
        ASSERT_NE(m_probe, nullptr);
        m_selection = PrimarySelection::Connect(m_display->Name());
        ASSERT_NE(m_selection, nullptr);
        m_input = std::make_unique<DesktopInput>(m_display->Name());
        ASSERT_TRUE(m_service.Start());
    }

    void TearDown() override {
        m_program.reset();
        m_client.reset();
        m_display.reset();
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }

    fs::path ProgramFolder() const { return m_folder / "program"; }
    fs::path ScratchFolder() const { return m_folder / "scratch"; }
    fs::path MusicFolder() const { return ProgramFolder() / "MP3"; }

    void StartProgram() {
        m_program = ChildProcess::Start({
            .arguments = {(ProgramFolder() / "melvora").string()},
            .environment = {{"DISPLAY", m_display->Name()},
                            {"MELVORA_SEARCH_HOST", m_service.HostAndPort()},
                            {"MELVORA_PLAY_HOST", m_service.HostAndPort()},
                            {"MELVORA_SONGINFO_HOST", m_service.HostAndPort()},
                            {"MELVORA_TRACKER_HOST", m_service.HostAndPort()},
                            {"MELVORA_LYRICS_HOST", m_service.HostAndPort()},
                            {"SDL_AUDIODRIVER", "disk"},
                            {"SDL_DISKAUDIOFILE", m_soundFile.string()},
                            {"HOME", (ScratchFolder() / "home").string()},
                            {"no_proxy", "127.0.0.1,localhost"},
                            {"NO_PROXY", "127.0.0.1,localhost"}},
            .removedVariables = {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XDG_MUSIC_DIR",
                                 "XDG_CONFIG_HOME"},
            // Started from elsewhere, as from a menu: the program finds its own folder.
            .workingDirectory = (ScratchFolder() / "home").string(),
        });
        ASSERT_NE(m_program, nullptr);
        ASSERT_TRUE(Eventually([&] {
            m_window = m_probe->FindClientByTitle("Melvora").value_or(0);
            return m_window != 0 && m_probe->FrameExtentsOf(m_window).has_value() &&
                   FramePosition() == Point{50, 50};
        })) << "no managed window titled Melvora came up at (50, 50)";
    }

    std::optional<Point> FramePosition() {
        const auto frame = m_probe->FrameRect(m_window);
        return frame ? std::optional<Point>(Point{frame->x, frame->y}) : std::nullopt;
    }

    bool IsOnTop() { return m_probe->HasWmState(m_window, "_NET_WM_STATE_ABOVE"); }

    Point ClientOrigin() {
        const auto client = m_probe->ClientRect(m_window);
        EXPECT_TRUE(client.has_value());
        return client ? Point{client->x, client->y} : Point{};
    }

    void ClickInWindow(Point place, int count = 1) {
        const Point origin = ClientOrigin();
        ASSERT_TRUE(m_input->Click(origin.x + place.x, origin.y + place.y, count));
    }

    // The keyword replaces whatever the box held (a triple-click selects all of it).
    void SearchFor(const std::string& keyword) {
        ClickInWindow(kSearchBox, 3);
        ASSERT_TRUE(m_input->Type(keyword));
        ASSERT_TRUE(m_input->Key("Return"));
    }

    std::vector<DrawnRow> DrawnRows() {
        const Point origin = ClientOrigin();
        return testing::RowsInColumn(m_input->GreyColumn(origin.x + kListOrigin.x + kBlankColumnX,
                                                         origin.y + kListOrigin.y, kListHeight,
                                                         ScratchFolder() / "column.gray"));
    }

    void DoubleClickRow(std::size_t row) {
        ASSERT_LT(row, m_rows.size());
        ClickInWindow({kListOrigin.x + kSongColumnX, kListOrigin.y + m_rows[row].Centre()}, 2);
    }

    void SaveWindowPicture(const std::string& name) {
        const auto frame = m_probe->FrameRect(m_window);
        ASSERT_TRUE(frame.has_value());
        EXPECT_TRUE(m_input->SaveScreenshot(*frame, fs::path(MELVORA_ARTIFACTS_DIR) / name));
    }

    // The message box with this title, once the window manager has framed it.
    uint32_t WaitForMessageBox(const std::string& caption) {
        uint32_t box = 0;
        EXPECT_TRUE(Eventually([&] {
            box = m_probe->FindClientByTitle(caption).value_or(0);
            return box != 0 && m_probe->FrameExtentsOf(box).has_value();
        })) << "no message box titled "
            << caption;
        return box;
    }

    // The box's text, read as a user would copy it: a triple-click on the text selects all of
    // it. The text sits above the buttons, which take the bottom 40 pixels.
    std::string MessageText(uint32_t box) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            const auto area = m_probe->ClientRect(box);
            if (!area || !m_selection->Claim()) {
                continue;
            }
            if (!m_input->Click(area->x + area->width * 3 / 5, area->y + (area->height - 40) / 2,
                                3)) {
                continue;
            }
            if (auto text = m_selection->WaitForText(5s)) {
                return *text;
            }
        }
        return {};
    }

    // Return presses the default button: OK, or Yes in the resume question.
    void PressReturnIn(uint32_t box, const std::string& caption) {
        ASSERT_TRUE(m_input->Key("Return"));
        EXPECT_TRUE(Eventually([&] {
            return m_probe->FindClientByTitle(caption).value_or(0) != box;
        })) << "the box titled "
            << caption << " stayed open";
    }

    bool HoldsTheWholeTrack(const fs::path& file) {
        return fs::exists(file) && FileContent(file) == m_service.MediaBytes();
    }

    std::vector<HttpRequestHead> MediaRequests() {
        std::vector<HttpRequestHead> media;
        for (HttpRequestHead& request : m_service.Requests()) {
            if (request.target.starts_with("/media/")) {
                media.push_back(std::move(request));
            }
        }
        return media;
    }

    fs::path m_folder;
    fs::path m_soundFile;
    std::unique_ptr<VirtualDisplay> m_display;
    std::unique_ptr<XWindowProbe> m_probe;
    std::unique_ptr<PrimarySelection> m_selection;
    std::unique_ptr<DesktopInput> m_input;
    FakeMusicService m_service;
    std::unique_ptr<ChildProcess> m_program;
    std::unique_ptr<FakeClient> m_client;
    uint32_t m_window = 0;
    std::vector<DrawnRow> m_rows;
    std::size_t m_brokenAt = 0;
};

}  // namespace melvora::journey
