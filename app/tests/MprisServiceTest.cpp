// The media controls driven as the desktop drives them: a client on a private session bus reads
// the properties, calls the methods and listens to the signals, while the real player plays into
// SDL's dummy driver.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QTest>
#include <QUrl>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/mpris/MprisService.h"
#include "app/tests/PrivateSessionBus.h"
#include "app/tests/PropertiesChangedRecorder.h"
#include "playback/Mpg123SdlPlayer.h"
#include "playback/RecordingPlayer.h"
#include "testing/CaseName.h"

namespace melvora::mpris {
namespace {

namespace fs = std::filesystem;
using testing::PrivateSessionBus;
using testing::PropertiesChangedRecorder;

const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kRoot = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
// The well-known name every Call is addressed to; the name-taken test shows the service owning a
// different name instead.
const QString kName = QStringLiteral("org.mpris.MediaPlayer2.melvora");
// Upper bound in milliseconds for each blocking call and each wait for a signal, so a service that
// never answers fails the test instead of hanging it.
constexpr int kLimitMs = 10000;

class MprisServiceTest : public ::testing::Test {
protected:
    // One daemon serves the whole suite. Start yields null when the daemon cannot run, and SetUp
    // turns that into a failed assertion for every test instead of a crash on s_bus->Address().
    static void SetUpTestSuite() { s_bus = PrivateSessionBus::Start(); }
    static void TearDownTestSuite() { s_bus.reset(); }

    void SetUp() override {
        ASSERT_NE(s_bus, nullptr) << "dbus-daemon did not start (tools/install-deps installs it)";
        // Qt hands back the existing connection when connectToBus gets a name already in use, so
        // each test numbers its pair afresh: the first test gets service-1 and client-1, the
        // second service-2 and client-2.
        static int connections = 0;
        m_serviceBusName = QStringLiteral("service-%1").arg(++connections);
        m_clientBusName = QStringLiteral("client-%1").arg(connections);
        const QString address = QString::fromStdString(s_bus->Address());
        // Two separate connections, so the client's calls and subscriptions travel through the
        // daemon as another desktop process's would.
        m_serviceBus = QDBusConnection::connectToBus(address, m_serviceBusName);
        m_clientBus = QDBusConnection::connectToBus(address, m_clientBusName);
        ASSERT_TRUE(m_serviceBus.isConnected());
        ASSERT_TRUE(m_clientBus.isConnected());

        // One folder per process, shared by that process's tests and removed in TearDown.
        m_folder = fs::temp_directory_path() / ("melvora-mpris-" + std::to_string(getpid()));
        fs::create_directories(m_folder / "MP3");
        // Named as a download names a track: the song, then ".mp3".
        m_track = m_folder / "MP3" / "晴天 (Live).mp3";
        // The copy gives the player a path with a space, parentheses and non-ASCII characters,
        // which the URL checks rely on. overwrite_existing lets a later test reuse the same
        // folder.
        fs::copy_file(MELVORA_TONE_4S_MP3, m_track, fs::copy_options::overwrite_existing);
    }

    void TearDown() override {
        // The service goes first, while its bus connection is still open; both named connections
        // are then dropped so the next test starts with fresh names.
        m_service.reset();
        QDBusConnection::disconnectFromBus(m_serviceBusName);
        QDBusConnection::disconnectFromBus(m_clientBusName);
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }

    void StartService(playback::Player& player) {
        m_service = std::make_unique<MprisService>(m_serviceBus, player,
                                                   MprisActions{.stop =
                                                                    [this, &player] {
                                                                        ++m_stops;
                                                                        player.Stop();
                                                                    },
                                                                .raise = [this] { ++m_raises; }});
        m_recorder = std::make_unique<PropertiesChangedRecorder>(m_clientBus, kName, kPath);
        ASSERT_TRUE(m_recorder->IsListening());
    }

    // Calls a method as a client does and waits for the answer, letting the service (on this
    // thread) answer meanwhile.
    QDBusMessage Call(const QString& interfaceName, const QString& method,
                      const QVariantList& arguments = {}) {
        QDBusMessage call = QDBusMessage::createMethodCall(kName, kPath, interfaceName, method);
        call.setArguments(arguments);
        // A call that fails or runs past kLimitMs comes back as an error message rather than a
        // reply.
        return m_clientBus.call(call, QDBus::BlockWithGui, kLimitMs);
    }

    QVariant Property(const QString& interfaceName, const QString& property) {
        const QDBusMessage reply = Call(QStringLiteral("org.freedesktop.DBus.Properties"),
                                        QStringLiteral("Get"), {interfaceName, property});
        // Errors and empty replies give an invalid QVariant, which never equals a row's expected
        // value, so a failing case shows up in the comparison.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            return {};
        }
        const QVariant value = reply.arguments().first().value<QDBusVariant>().variant();
        // A dictionary such as Metadata arrives still marshalled as a QDBusArgument, so it is
        // turned into a QVariantMap to compare with plain maps.
        if (value.userType() == qMetaTypeId<QDBusArgument>()) {
            return qdbus_cast<QVariantMap>(value);
        }
        return value;
    }

    // Waits until a signal has said that PlaybackStatus is `status`.
    bool SignalledStatus(const QString& status) {
        // qWaitFor keeps processing events, which lets the recorder receive signals, and returns
        // false if kLimitMs passes first.
        return QTest::qWaitFor(
            [&] { return m_recorder->Latest(QStringLiteral("PlaybackStatus")) == status; },
            kLimitMs);
    }

    static std::unique_ptr<PrivateSessionBus> s_bus;
    // Before the service, which uses them until it goes.
    playback::Mpg123SdlPlayer m_realPlayer;
    playback::RecordingPlayer m_fakePlayer;
    QString m_serviceBusName;
    QString m_clientBusName;
    // Connections that are not connected; SetUp assigns the real ones.
    QDBusConnection m_serviceBus{QString()};
    QDBusConnection m_clientBus{QString()};
    fs::path m_folder;
    fs::path m_track;
    std::unique_ptr<MprisService> m_service;
    std::unique_ptr<PropertiesChangedRecorder> m_recorder;
    int m_stops = 0;
    int m_raises = 0;
};

std::unique_ptr<PrivateSessionBus> MprisServiceTest::s_bus;

struct PropertyCase {
    const char* name;
    const QString* interfaceName;
    QVariant expected;
};

using testing::PrintTo;

class MprisPropertyTest : public MprisServiceTest,
                          public ::testing::WithParamInterface<PropertyCase> {};

TEST_P(MprisPropertyTest, ReadsAsTheDesktopExpects) {
    // A fake player that has played nothing, so PlaybackStatus reads Stopped and Metadata is
    // empty, as the table expects.
    playback::RecordingPlayer& player = m_fakePlayer;
    StartService(player);
    const PropertyCase& row = GetParam();

    EXPECT_EQ(Property(*row.interfaceName, QString::fromLatin1(row.name)), row.expected);
}

// Each row names a property, its interface and the value it must read as. CanGoNext, CanGoPrevious
// and CanSeek read false, and a later test checks that the matching methods change nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, MprisPropertyTest,
    ::testing::Values(
        PropertyCase{"Identity", &kRoot, QStringLiteral("Melvora")},
        PropertyCase{"DesktopEntry", &kRoot, QStringLiteral("melvora")},
        PropertyCase{"CanRaise", &kRoot, true}, PropertyCase{"CanQuit", &kRoot, false},
        PropertyCase{"HasTrackList", &kRoot, false},
        PropertyCase{"SupportedMimeTypes", &kRoot, QStringList{QStringLiteral("audio/mpeg")}},
        PropertyCase{"PlaybackStatus", &kPlayer, QStringLiteral("Stopped")},
        PropertyCase{"Metadata", &kPlayer, QVariantMap{}}, PropertyCase{"CanPlay", &kPlayer, true},
        PropertyCase{"CanPause", &kPlayer, true}, PropertyCase{"CanControl", &kPlayer, true},
        PropertyCase{"CanGoNext", &kPlayer, false}, PropertyCase{"CanGoPrevious", &kPlayer, false},
        PropertyCase{"CanSeek", &kPlayer, false}, PropertyCase{"Rate", &kPlayer, 1.0}),
    testing::CaseName());

TEST_F(MprisServiceTest, ATrackThatStartsIsSignalledWithItsSongFileAndLength) {
    playback::Mpg123SdlPlayer& player = m_realPlayer;
    StartService(player);

    // The 4-second tone plays in the real player; everything below is learned only from signals
    // and property reads.
    player.Play(m_track);

    ASSERT_TRUE(SignalledStatus(QStringLiteral("Playing")));
    const QVariantMap signalled = m_recorder->Latest(QStringLiteral("Metadata")).toMap();
    EXPECT_EQ(m_recorder->Changes().back().interfaceName, kPlayer);
    // The title is the file name without its .mp3 ending.
    EXPECT_EQ(signalled.value(QStringLiteral("xesam:title")), QStringLiteral("晴天 (Live)"));
    // A URL, encoded as URLs are, that leads back to the file.
    const QString url = signalled.value(QStringLiteral("xesam:url")).toString();
    EXPECT_TRUE(url.startsWith(QStringLiteral("file:///"))) << url.toStdString();
    // Neither the space nor the Chinese characters may appear raw, so both must be
    // percent-encoded; decoding the URL must still give back the exact path.
    EXPECT_FALSE(url.contains(QLatin1Char(' ')) || url.contains(QStringLiteral("晴天")));
    EXPECT_EQ(QUrl(url).toLocalFile(), QString::fromStdString(m_track.string()));
    // MPRIS gives lengths in microseconds: 4 seconds are 4,000,000, sent as a 64-bit integer.
    EXPECT_EQ(signalled.value(QStringLiteral("mpris:length")), QVariant(qlonglong{4'000'000}));
    const QVariant trackId = signalled.value(QStringLiteral("mpris:trackid"));
    // The track id must be an object path outside /org/mpris, a prefix the MPRIS specification
    // reserves.
    ASSERT_EQ(trackId.userType(), qMetaTypeId<QDBusObjectPath>());
    EXPECT_FALSE(trackId.value<QDBusObjectPath>().path().startsWith(QStringLiteral("/org/mpris")));
    // What a client reads afterwards agrees with what it was told.
    EXPECT_EQ(Property(kPlayer, QStringLiteral("PlaybackStatus")), QStringLiteral("Playing"));
    EXPECT_EQ(Property(kPlayer, QStringLiteral("Metadata")).toMap(), signalled);
}

TEST_F(MprisServiceTest, PauseAndPlayHoldAndResumeTheSoundAndStopIsTheStopButton) {
    playback::Mpg123SdlPlayer& player = m_realPlayer;
    StartService(player);
    player.Play(m_track);
    ASSERT_TRUE(SignalledStatus(QStringLiteral("Playing")));

    struct Step {
        const char* method;
        const char* status;
        playback::PlaybackStatus playerStatus;
    };
    // Each step names the method to call, the status the next signal must report, and the state
    // the player must already be in when the reply arrives.
    const Step steps[] = {
        {"Pause", "Paused", playback::PlaybackStatus::Paused},
        {"Play", "Playing", playback::PlaybackStatus::Playing},
        {"PlayPause", "Paused", playback::PlaybackStatus::Paused},
        {"PlayPause", "Playing", playback::PlaybackStatus::Playing},
        {"Stop", "Stopped", playback::PlaybackStatus::Stopped},
        // Stopped, Play starts the track that played last again.
        {"Play", "Playing", playback::PlaybackStatus::Playing},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.method);
        const QDBusMessage reply = Call(kPlayer, QString::fromLatin1(step.method));
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        // Read straight after the reply, so the service must have acted on the player before it
        // answered.
        EXPECT_EQ(player.State().status, step.playerStatus);
        EXPECT_TRUE(SignalledStatus(QString::fromLatin1(step.status)));
    }
    // Only the single Stop step goes through the stop action; Pause, Play and PlayPause never
    // touch it.
    EXPECT_EQ(m_stops, 1);
    EXPECT_EQ(player.State().track, m_track);
}

TEST_F(MprisServiceTest, ATrackThatEndsByItselfIsSignalledAsStopped) {
    playback::Mpg123SdlPlayer& player = m_realPlayer;
    StartService(player);

    player.Play(MELVORA_TONE_1S_MP3);
    ASSERT_TRUE(SignalledStatus(QStringLiteral("Playing")));
    // Blocks until playback ends by itself. No method is called, so the Stopped signal must come
    // from the player's own end.
    player.WaitUntilFinished();

    EXPECT_TRUE(SignalledStatus(QStringLiteral("Stopped")));
    // The track stays the current one, for a Play to start again.
    EXPECT_EQ(
        Property(kPlayer, QStringLiteral("Metadata")).toMap().value(QStringLiteral("xesam:title")),
        QStringLiteral("tone1s"));
}

TEST_F(MprisServiceTest, RaiseShowsTheWindowAndWhatThePlayerCannotDoChangesNothing) {
    playback::RecordingPlayer& player = m_fakePlayer;
    StartService(player);
    player.Play(m_track);
    ASSERT_TRUE(SignalledStatus(QStringLiteral("Playing")));
    // The length of the fake player's call log before the methods, to show that none of them adds
    // a call.
    const auto callsBefore = player.Calls().size();

    EXPECT_EQ(Call(kRoot, QStringLiteral("Raise")).type(), QDBusMessage::ReplyMessage);
    for (const char* method : {"Next", "Previous", "Quit"}) {
        // Quit belongs to the root interface, Next and Previous to the player interface.
        const QString interfaceName =
            QString::fromLatin1(method) == QStringLiteral("Quit") ? kRoot : kPlayer;
        EXPECT_EQ(Call(interfaceName, QString::fromLatin1(method)).type(),
                  QDBusMessage::ReplyMessage);
    }
    // Seek offsets are in microseconds, one second here, though CanSeek reads false.
    EXPECT_EQ(Call(kPlayer, QStringLiteral("Seek"), {qlonglong{1'000'000}}).type(),
              QDBusMessage::ReplyMessage);

    EXPECT_EQ(m_raises, 1);
    EXPECT_EQ(player.Calls().size(), callsBefore);
    EXPECT_EQ(player.State().status, playback::PlaybackStatus::Playing);
}

TEST_F(MprisServiceTest, WhenTheNameIsTakenTheServiceTakesAnInstanceNameAndGivesItBack) {
    // The client owns the well-known name first, so the service cannot get it.
    ASSERT_TRUE(m_clientBus.interface()->registerService(kName).isValid());
    m_service = std::make_unique<MprisService>(m_serviceBus, m_fakePlayer, MprisActions{});
    // The fallback is the well-known name plus .instance and the process id, the form MPRIS gives
    // to further instances.
    const QString instance = kName + QStringLiteral(".instance") + QString::number(getpid());

    EXPECT_EQ(m_service->BusName(), instance);
    QDBusMessage identity = QDBusMessage::createMethodCall(
        instance, kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    identity.setArguments({kRoot, QStringLiteral("Identity")});
    const QDBusMessage reply = m_clientBus.call(identity, QDBus::BlockWithGui, kLimitMs);
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(reply.arguments().first().value<QDBusVariant>().variant(), QStringLiteral("Melvora"));

    m_service.reset();
    EXPECT_FALSE(m_clientBus.interface()->isServiceRegistered(instance).value());
    // The bus lives for the whole suite, so the well-known name is handed back for the tests that
    // follow.
    m_clientBus.interface()->unregisterService(kName);
}

TEST_F(MprisServiceTest, WithoutABusNothingIsOfferedAndNothingIsSaid) {
    // Static because QtMessageHandler is a plain function pointer, which only a lambda without
    // captures converts to.
    static std::vector<QString> messages;
    messages.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            messages.push_back(text);
        });
    const QString nowhere = QStringLiteral("nowhere");
    {
        // No daemon listens at this path, so the connection is never made.
        const QDBusConnection noBus = QDBusConnection::connectToBus(
            QStringLiteral("unix:path=") + QString::fromStdString((m_folder / "none").string()),
            nowhere);
        playback::Mpg123SdlPlayer player;
        MprisService service(noBus, player, MprisActions{});

        EXPECT_TRUE(service.BusName().isEmpty());
        player.Play(m_track);
        player.Pause();
        player.Stop();
    }
    // Qt keeps even a failed named connection until it is dropped by name.
    QDBusConnection::disconnectFromBus(nowhere);
    qInstallMessageHandler(previous);
    // The text after << is built only when the expectation fails, that is when at least one
    // message was logged, so front() always has an element to read.
    EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
}

}  // namespace
}  // namespace melvora::mpris
