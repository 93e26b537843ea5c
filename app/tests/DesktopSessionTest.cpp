// The real program in a desktop session of its own: a private X server with a window manager and
// a private session bus, on which a screen reader and the desktop's media controls reach it. The
// test looks on as they do: at the frame through the window manager's hints, at the controls
// through AT-SPI, at playback through MPRIS.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/tests/AtSpiClient.h"
#include "app/tests/PrivateSessionBus.h"
#include "app/tests/WindowManagerHints.h"
#include "testing/Eventually.h"
#include "testing/fake_service/FakeCatalogue.h"
#include "testing/fake_service/FakeMusicService.h"
#include "testing/x11/ChildProcess.h"
#include "testing/x11/VirtualDisplay.h"
#include "testing/x11/XWindowProbe.h"

namespace melvora {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::AtSpiClient;
using testing::AtSpiObject;
using testing::ChildProcess;
using testing::Eventually;
using testing::MotifHints;
using testing::WindowSize;

// The well-known bus name the program takes for MPRIS, and the object path and player interface
// that the MPRIS specification fixes; every call below goes to this name and path.
const QString kMprisName = QStringLiteral("org.mpris.MediaPlayer2.melvora");
const QString kMprisPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kMprisPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
// The keyword whose search gives exactly one hit, "Track 01", a song no other test downloads.
const QString kOneHitKeyword = QString::fromLatin1(testing::kOneKeyword.data());
constexpr const char* kOneHitSong = "Track 01";

// Sources are UTF-8, so the Chinese names the program gives its controls compare equal only after
// decoding them as UTF-8.
QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

// Each test gets its own X server, session bus, fake music service and program, so nothing a test
// leaves running reaches the next one.
class DesktopSessionTest : public ::testing::Test {
protected:
    // The order matters: the probe and hints need the display's name, and the program needs the
    // display, the bus address and the service's host and port in its environment before it
    // starts.
    void SetUp() override {
        m_display = testing::VirtualDisplay::Start();
        ASSERT_NE(m_display, nullptr) << "Xvfb with openbox did not start";
        m_probe = testing::XWindowProbe::Connect(m_display->Name());
        m_hints = std::make_unique<testing::WindowManagerHints>(m_display->Name());
        ASSERT_NE(m_probe, nullptr);
        m_bus = testing::PrivateSessionBus::Start();
        ASSERT_NE(m_bus, nullptr) << "dbus-daemon did not start (tools/install-deps installs it)";
        ASSERT_TRUE(m_service.Start());
        // The program runs in a folder of its own under the bus's runtime folder, with its
        // settings kept there through XDG_CONFIG_HOME.
        m_home = m_bus->RuntimeFolder() / "home";
        fs::create_directories(m_home);

        // Removing QT_QPA_PLATFORM and WAYLAND_DISPLAY leaves Qt only DISPLAY to go by, so it
        // draws on the private X server; SDL's dummy audio driver lets playback run without a
        // sound device; every MELVORA_*_HOST points at the one fake service.
        m_program = ChildProcess::Start({
            .arguments = {MELVORA_PROGRAM},
            .environment = {{"DISPLAY", m_display->Name()},
                            {"DBUS_SESSION_BUS_ADDRESS", m_bus->Address()},
                            {"XDG_RUNTIME_DIR", m_bus->RuntimeFolder().string()},
                            {"XDG_CONFIG_HOME", (m_home / "config").string()},
                            // Qt offers its controls to screen readers once asked to, as a
                            // desktop with a screen reader running asks it.
                            {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"},
                            {"SDL_AUDIODRIVER", "dummy"},
                            {"MELVORA_SEARCH_HOST", m_service.HostAndPort()},
                            {"MELVORA_PLAY_HOST", m_service.HostAndPort()},
                            {"MELVORA_SONGINFO_HOST", m_service.HostAndPort()},
                            {"MELVORA_TRACKER_HOST", m_service.HostAndPort()},
                            {"MELVORA_LYRICS_HOST", m_service.HostAndPort()}},
            .removedVariables = {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY"},
            .workingDirectory = m_home.string(),
            .silent = true,
        });
        ASSERT_NE(m_program, nullptr);
        std::optional<uint32_t> window;
        // The window shows up only once the program has started and the window manager manages it,
        // so the probe is asked again until a client with that title exists.
        ASSERT_TRUE(Eventually([&] {
            window = m_probe->FindClientByTitle("Melvora");
            return window.has_value();
        })) << "no managed window titled Melvora appeared";
        m_window = *window;

        // Qt keeps named connections per process, so each test uses a new name and gets a fresh
        // connection to its own bus instead of one still held under an earlier name.
        static int clients = 0;
        m_mprisClientName = QStringLiteral("mpris-client-%1").arg(++clients);
        m_mprisClient = QDBusConnection::connectToBus(QString::fromStdString(m_bus->Address()),
                                                      m_mprisClientName);
        ASSERT_TRUE(m_mprisClient.isConnected());
    }

    // The program is stopped before the MPRIS and AT-SPI clients go away. The music folder sits
    // beside the program and outlives the test, so the song, its lyrics and a partial download are
    // removed; the error_code overload makes a missing file no error.
    void TearDown() override {
        m_program.reset();
        QDBusConnection::disconnectFromBus(m_mprisClientName);
        m_atSpi.reset();
        std::error_code ignored;
        for (const char* suffix : {".mp3", ".lrc", ".mp3.tmp"}) {
            fs::remove(MusicFolder() / (std::string(kOneHitSong) + suffix), ignored);
        }
    }

    // The folder where the downloaded song is expected, beside the program's binary rather than in
    // the test's home folder.
    static fs::path MusicFolder() { return fs::path(MELVORA_PROGRAM).parent_path() / "MP3"; }

    // The program's application as a screen reader finds it once it has registered.
    std::optional<AtSpiObject> ProgramForScreenReaders() {
        // The accessibility bus is looked up only here, so tests that never call this do not need
        // it.
        m_atSpi = AtSpiClient::Connect(m_bus->Address());
        if (!m_atSpi) {
            // A non-fatal failure plus an empty result, so the caller's ASSERT on the result ends
            // the test.
            ADD_FAILURE() << "no accessibility bus (at-spi2-core is missing?)";
            return std::nullopt;
        }
        std::optional<AtSpiObject> application;
        EXPECT_TRUE(Eventually([&] {
            application = m_atSpi->FindApplication(QStringLiteral("melvora"));
            return application.has_value();
        })) << "the program did not register with the accessibility registry";
        return application;
    }

    // Types the keyword into the search box and presses "获取", as a screen reader user does.
    void SearchThroughTheScreenReader(const AtSpiObject& application, const QString& keyword) {
        // The search box is found by the name without the colon; the colon belongs only to the
        // label before it.
        const auto searchBox =
            m_atSpi->Find(application, QStringLiteral("text"), Utf8("歌名或人名"));
        const auto searchButton =
            m_atSpi->Find(application, QStringLiteral("push button"), Utf8("获取"));
        // These ASSERTs leave only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
        // end the test as well.
        ASSERT_TRUE(searchBox && searchButton);
        ASSERT_TRUE(m_atSpi->SetText(*searchBox, keyword));
        ASSERT_TRUE(m_atSpi->DoAction(*searchButton, QStringLiteral("Press")));
    }

    // Properties.Get answers with one variant wrapped in a QDBusVariant, which is unwrapped here.
    // An error reply, an empty reply or no answer within 5000 ms gives an empty QVariant, which
    // equals no expected value, so polling callers simply try again.
    QVariant MprisProperty(const QString& interfaceName, const QString& property) {
        QDBusMessage get = QDBusMessage::createMethodCall(
            kMprisName, kMprisPath, QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("Get"));
        get.setArguments({interfaceName, property});
        const QDBusMessage reply = m_mprisClient.call(get, QDBus::Block, 5000);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            return {};
        }
        return reply.arguments().first().value<QDBusVariant>().variant();
    }

    // True only for a method return; an error reply or a timeout after 5000 ms counts as failure.
    bool MprisCall(const QString& interfaceName, const QString& method) {
        const QDBusMessage reply = m_mprisClient.call(
            QDBusMessage::createMethodCall(kMprisName, kMprisPath, interfaceName, method),
            QDBus::Block, 5000);
        return reply.type() == QDBusMessage::ReplyMessage;
    }

    bool PlaybackStatusBecomes(const char* status) {
        return Eventually([&] {
            return MprisProperty(kMprisPlayer, QStringLiteral("PlaybackStatus")) ==
                   QString::fromLatin1(status);
        });
    }

    std::unique_ptr<testing::VirtualDisplay> m_display;
    std::unique_ptr<testing::XWindowProbe> m_probe;
    std::unique_ptr<testing::WindowManagerHints> m_hints;
    std::unique_ptr<testing::PrivateSessionBus> m_bus;
    testing::FakeMusicService m_service;
    fs::path m_home;
    std::unique_ptr<ChildProcess> m_program;
    uint32_t m_window = 0;
    std::unique_ptr<AtSpiClient> m_atSpi;
    QString m_mprisClientName;
    // A connection object with no name and no link until SetUp replaces it with the named
    // connection to this test's bus.
    QDBusConnection m_mprisClient{QString()};
};

// The window manager announces the allowed actions only after it has managed the window, so the
// test waits until the list is not empty.
TEST_F(DesktopSessionTest, TheFrameOffersNoMaximiseForItsFixedSize) {
    std::vector<std::string> allowed;
    ASSERT_TRUE(Eventually([&] {
        allowed = m_hints->AllowedActionsOf(m_window);
        return !allowed.empty();
    })) << "the window manager announced no allowed actions";
    const auto offers = [&](const char* action) {
        return std::find(allowed.begin(), allowed.end(), action) != allowed.end();
    };
    EXPECT_FALSE(offers("_NET_WM_ACTION_MAXIMIZE_HORZ"));
    EXPECT_FALSE(offers("_NET_WM_ACTION_MAXIMIZE_VERT"));
    EXPECT_FALSE(offers("_NET_WM_ACTION_RESIZE"));
    EXPECT_TRUE(offers("_NET_WM_ACTION_MINIMIZE"));
    EXPECT_TRUE(offers("_NET_WM_ACTION_CLOSE"));

    const auto normal = m_hints->NormalHintsOf(m_window);
    ASSERT_TRUE(normal.has_value());
    // Equal minimum and maximum sizes of 633 by 305 mark the window as fixed, which is why
    // maximising and resizing must be missing above.
    EXPECT_EQ(normal->minimum, (WindowSize{633, 305}));
    EXPECT_EQ(normal->maximum, (WindowSize{633, 305}));

    // Window managers that go by the Motif hints alone draw a maximise button unless told
    // otherwise.
    const auto motif = m_hints->MotifHintsOf(m_window);
    ASSERT_TRUE(motif.has_value());
    // Motif hints count only when their flags say functions and decorations are given; otherwise
    // the checks below would test ignored fields.
    ASSERT_NE(motif->flags & MotifHints::kFunctionsGiven, 0U);
    ASSERT_NE(motif->flags & MotifHints::kDecorationsGiven, 0U);
    // In Motif hints the All bit turns the meaning around so that the listed bits are the ones
    // taken away, so it must be clear as well as the maximise bit.
    EXPECT_EQ(motif->functions & (MotifHints::kFunctionAll | MotifHints::kFunctionMaximize), 0U);
    EXPECT_NE(motif->functions & MotifHints::kFunctionClose, 0U);
    EXPECT_EQ(motif->decorations & (MotifHints::kDecorationAll | MotifHints::kDecorationMaximize),
              0U);
}

// The parts have empty names and fixed descriptions at start; once a search finishes, the first
// part's name carries the song count.
TEST_F(DesktopSessionTest, AScreenReaderFindsTheStatusBarAndReadsItsParts) {
    const auto application = ProgramForScreenReaders();
    ASSERT_TRUE(application.has_value());
    const auto bar = m_atSpi->Find(*application, QStringLiteral("status bar"));
    ASSERT_TRUE(bar.has_value()) << "no object with the role \"status bar\"";
    EXPECT_EQ(m_atSpi->Name(*bar), Utf8("状态条"));
    const auto parts = m_atSpi->Children(*bar);
    ASSERT_EQ(parts.size(), 2U);
    const char* const descriptions[] = {"状态条第一部分", "状态条第二部分"};
    for (std::size_t part = 0; part < parts.size(); ++part) {
        SCOPED_TRACE(part);
        EXPECT_EQ(m_atSpi->RoleName(parts[part]), QStringLiteral("label"));
        EXPECT_EQ(m_atSpi->Name(parts[part]), QString());
        EXPECT_EQ(m_atSpi->Description(parts[part]), Utf8(descriptions[part]));
    }

    ASSERT_NO_FATAL_FAILURE(SearchThroughTheScreenReader(*application, kOneHitKeyword));

    // The first part reads out the song count once the search is done.
    EXPECT_TRUE(Eventually([&] { return m_atSpi->Name(parts[0]) == Utf8("歌曲数量：1"); }))
        << m_atSpi->Name(parts[0]).toStdString();
}

// The program takes its MPRIS name some time after it starts, so the test waits for the name
// before any property is read.
TEST_F(DesktopSessionTest, TheDesktopsMediaControlsSeeWhatPlaysAndPauseStopAndRaiseIt) {
    ASSERT_TRUE(Eventually([&] {
        return m_mprisClient.interface()->isServiceRegistered(kMprisName).value();
    })) << "the program did not take its name on the session bus";
    EXPECT_EQ(MprisProperty(QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Identity")),
              QStringLiteral("Melvora"));
    EXPECT_EQ(MprisProperty(kMprisPlayer, QStringLiteral("PlaybackStatus")),
              QStringLiteral("Stopped"));

    // A song found and double-clicked, as a user would.
    const auto application = ProgramForScreenReaders();
    ASSERT_TRUE(application.has_value());
    ASSERT_NO_FATAL_FAILURE(SearchThroughTheScreenReader(*application, kOneHitKeyword));
    std::optional<AtSpiObject> cell;
    ASSERT_TRUE(Eventually([&] {
        cell =
            m_atSpi->Find(*application, QStringLiteral("cell"), QString::fromLatin1(kOneHitSong));
        return cell.has_value();
    }));
    // The cell's extents give the point to double-click: for a cell at x 10 and width 120, xdotool
    // moves to 10 + 60 = 70. With --sync it waits until the pointer is there, then clicks button 1
    // twice, 80 ms apart.
    const auto area = m_atSpi->Extents(*cell);
    ASSERT_TRUE(area.has_value());
    auto click = ChildProcess::Start({
        .arguments = {"xdotool", "mousemove", "--sync", std::to_string(area->x + area->width / 2),
                      std::to_string(area->y + area->height / 2), "click", "--repeat", "2",
                      "--delay", "80", "1"},
        .environment = {{"DISPLAY", m_display->Name()}},
        .silent = true,
    });
    ASSERT_NE(click, nullptr);
    // The click process must end with exit code 0 within ten seconds.
    EXPECT_EQ(click->WaitForExit(10s), 0);

    ASSERT_TRUE(PlaybackStatusBecomes("Playing"));
    // Metadata is a map from string to variant that reaches Qt as a QDBusArgument, so it is cast
    // to a QVariantMap before keys are read.
    const QVariantMap metadata = qdbus_cast<QVariantMap>(
        MprisProperty(kMprisPlayer, QStringLiteral("Metadata")).value<QDBusArgument>());
    EXPECT_EQ(metadata.value(QStringLiteral("xesam:title")), QString::fromLatin1(kOneHitSong));
    // The URL has to be a local file URL for the downloaded song; lexically_normal removes any "."
    // or ".." parts the program's path may contain, so both sides are spelled the same way.
    EXPECT_EQ(
        QUrl(metadata.value(QStringLiteral("xesam:url")).toString()).toLocalFile(),
        QString::fromStdString(
            (MusicFolder() / (std::string(kOneHitSong) + ".mp3")).lexically_normal().string()));
    EXPECT_GT(metadata.value(QStringLiteral("mpris:length")).toLongLong(), 0);

    // From Paused, PlayPause must return to Playing, and Stop then ends at Stopped; each change is
    // polled because the status is updated after the call returns.
    ASSERT_TRUE(MprisCall(kMprisPlayer, QStringLiteral("Pause")));
    EXPECT_TRUE(PlaybackStatusBecomes("Paused"));
    ASSERT_TRUE(MprisCall(kMprisPlayer, QStringLiteral("PlayPause")));
    EXPECT_TRUE(PlaybackStatusBecomes("Playing"));
    ASSERT_TRUE(MprisCall(kMprisPlayer, QStringLiteral("Stop")));
    EXPECT_TRUE(PlaybackStatusBecomes("Stopped"));

    // Minimised, the window comes back and becomes the active one when the desktop raises it.
    ASSERT_TRUE(m_probe->RequestIconify(m_window));
    ASSERT_TRUE(Eventually([&] { return m_probe->HasWmState(m_window, "_NET_WM_STATE_HIDDEN"); }));
    ASSERT_TRUE(MprisCall(QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Raise")));
    EXPECT_TRUE(Eventually([&] {
        return !m_probe->HasWmState(m_window, "_NET_WM_STATE_HIDDEN") &&
               m_hints->ActiveWindow() == m_window;
    }));
}

}  // namespace
}  // namespace melvora
