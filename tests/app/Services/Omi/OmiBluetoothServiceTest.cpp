/*
 * Exercises the wearable's connection service from the first scan to a lost link, with a scripted
 * central in place of the Bluetooth stack and a clock that moves by hand. The service asks the
 * factory for a central when it first needs the radio, and the tests then feed it radio reports,
 * devices, drops and values. Results are read from the published state, the stored pairing, the
 * calls recorded by the central and the log lines. Retries and keepalive reads depend on the
 * manual clock, so the tests can check them to the millisecond.
 */
#include "app/Services/Omi/OmiBluetoothService.h"

#include "core/Services/Config/Defaults.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ManualClock.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedWearableCentral.h"
#include "tests/support/TempFixtures.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;
using Case = OmiConnectionState::Case;

namespace {

// The identifier that pairing with the scripted device stores, also used to plant a pairing in
// advance.
constexpr auto address = "C0:FF:EE:00:00:01";

class OmiBluetoothServiceTest : public ::testing::Test
{
protected:
    OmiBluetoothServiceTest()
    {
        // The factory does not run here but when the service first needs a central, so a test can
        // still set setUpCentral after construction. The hook runs before the service receives the
        // central, which lets it decide what the service sees first.
        service = std::make_unique<OmiBluetoothService>(defaults.store(), clock, [this] {
            ++centralsMade;
            auto made = std::make_unique<ScriptedWearableCentral>();
            central = made.get();
            if (setUpCentral)
                setUpCentral(*made);
            return made;
        });
    }
    ~OmiBluetoothServiceTest() override
    {
        // The service and its central go first, then work they left behind is allowed to finish
        // while the store and clock still exist.
        service.reset();
        settleDetachedTasks();
    }

    void settle()
    {
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }
    // Moving the clock makes timers due, and the event loop then carries out what they started,
    // such as a reconnect and its discovery.
    void advance(int ms)
    {
        clock.advance(std::chrono::milliseconds(ms));
        settle();
    }
    // The fixture's service already exists when this runs. It finds the identifier at its next
    // reconnect(), but the stored name is published at creation, so tests about the name build a
    // second service afterwards.
    void storePairing(const QString &name = QStringLiteral("Old Name"))
    {
        defaults.store().set(OmiBluetoothService::pairedIdentifierKey, QString::fromLatin1(address));
        defaults.store().set(OmiBluetoothService::pairedNameKey, name);
    }
    // Pairs from a scan and lets discovery run to the end.
    void pairFromScan()
    {
        service->startScan();
        central->setRadio(RadioState::poweredOn, RadioAuthorization::allowedAlways);
        central->appear();
        settle();
    }
    // Drops debug lines and keeps the rest, errors included, in the order they were logged.
    QStringList infoLines() const
    {
        QStringList out;
        for (const auto &line : log.lines())
            if (line.type != QtDebugMsg)
                out.append(line.message);
        return out;
    }

    LogCapture log{"com.quillstead.omi"};
    ScopedTempDefaults defaults;
    ManualClock clock;
    // Owned by the service that asked for it, and null until the factory runs. Tests that build
    // their own service point it at that service's central instead.
    ScriptedWearableCentral *central = nullptr;
    std::function<void(ScriptedWearableCentral &)> setUpCentral;
    int centralsMade = 0;
    std::unique_ptr<OmiBluetoothService> service;
};

TEST_F(OmiBluetoothServiceTest, FreshInstallReconnectOpensNothing)
{
    service->reconnect();
    // Without a stored pairing no central is made, so the radio is left untouched until the user
    // asks to pair.
    EXPECT_EQ(centralsMade, 0);
    EXPECT_EQ(service->state(), OmiConnectionState::of(Case::idle));
    EXPECT_EQ(infoLines(), QStringList{QStringLiteral("reconnect: no paired peripheral")});
}

TEST_F(OmiBluetoothServiceTest, StoredNameIsPublishedAtCreationAndAMalformedIdentifierIsNoPairing)
{
    defaults.store().set(OmiBluetoothService::pairedIdentifierKey, QStringLiteral("not-an-address"));
    defaults.store().set(OmiBluetoothService::pairedNameKey, QStringLiteral("Kitchen Omi"));
    OmiBluetoothService fresh(defaults.store(), clock, [] { return std::make_unique<ScriptedWearableCentral>(); });
    EXPECT_EQ(fresh.pairedDeviceName(), QStringLiteral("Kitchen Omi"));
    // The identifier does not parse as an address, so the service treats it as no pairing and
    // makes no central, although the stored name was still published.
    fresh.reconnect();
    EXPECT_FALSE(fresh.hasCentral());
}

TEST_F(OmiBluetoothServiceTest, FirstPairingScansOnceTheRadioReportsThenConnectsAndSubscribes)
{
    service->startScan();
    ASSERT_EQ(centralsMade, 1);
    EXPECT_EQ(service->state(), OmiConnectionState::of(Case::scanning));
    // The request is remembered rather than sent, because the radio has not yet reported a state
    // in which scanning could work.
    EXPECT_TRUE(service->pendingScan());
    EXPECT_TRUE(central->scans.empty()) << "a fresh central reports unknown: the scan waits";

    central->setRadio(RadioState::poweredOn, RadioAuthorization::allowedAlways);
    // The report starts the waiting scan without a second startScan(), and the scan is limited to
    // devices offering the audio service.
    ASSERT_EQ(central->scans.size(), 1u);
    EXPECT_EQ(central->scans.front(), OmiGatt::audioService());
    EXPECT_FALSE(service->pendingScan());

    central->appear(-48);
    EXPECT_EQ(service->state(), OmiConnectionState::connecting(QStringLiteral("Omi DevKit")));
    // The scan must end once a device is chosen. The count is a lower bound, so stopping more than
    // once is accepted.
    EXPECT_GE(central->stopScans, 1);
    settle();

    EXPECT_EQ(service->state(), OmiConnectionState::connected(QStringLiteral("Omi DevKit")));
    EXPECT_EQ(defaults.store().string(OmiBluetoothService::pairedIdentifierKey), QString::fromLatin1(address));
    EXPECT_EQ(defaults.store().string(OmiBluetoothService::pairedNameKey), QStringLiteral("Omi DevKit"));
    EXPECT_EQ(service->pairedDeviceName(), QStringLiteral("Omi DevKit"));
    EXPECT_EQ(central->serviceDiscoveries, 1);
    // One characteristic discovery for each of the three services: audio, button and battery.
    EXPECT_EQ(central->characteristicDiscoveries.size(), 3u);
    EXPECT_TRUE(central->subscribedTo(OmiGatt::audioDataStream()));
    EXPECT_TRUE(central->subscribedTo(OmiGatt::buttonTrigger()));
    EXPECT_TRUE(central->subscribedTo(OmiGatt::batteryLevel()));
    EXPECT_EQ(service->audioCodec(), OmiAudioCodec::opus);
    EXPECT_EQ(service->batteryLevel(), 87);

    const QStringList lines = infoLines();
    // The activation line has to come first, since it records why the radio was opened before
    // anything else happens to it.
    EXPECT_EQ(lines.front(), QStringLiteral("radio: activating Bluetooth for intent userPairing"));
    EXPECT_TRUE(lines.contains(QStringLiteral("startScan: deferred until Bluetooth reports state")));
    EXPECT_TRUE(lines.contains(QStringLiteral("startScan: scanning for Omi audio service")));
    EXPECT_TRUE(lines.contains(QStringLiteral("BT: discovered Omi DevKit rssi=-48")));
    EXPECT_TRUE(lines.contains(QStringLiteral("audio codec resolved: 20")));
}

TEST_F(OmiBluetoothServiceTest, RadioReportsWhileAScanWaits)
{
    struct Step
    {
        RadioState state;
        RadioAuthorization authorization;
        Case expected;
        bool stillPending;
    };
    struct Scenario
    {
        const char *name;
        std::vector<Step> steps;
        bool scanned;
    };
    // A radio that is merely off, or a permission question still open, keeps the scan waiting, so
    // the user need not ask again. A denial or an absent adapter ends it. In the second scenario
    // the state shows poweredOff while the scan stays pending, and the poweredOn report then
    // starts it.
    const std::vector<Scenario> scenarios = {
        {"permission open, then denied",
         {{RadioState::unauthorized, RadioAuthorization::notDetermined, Case::scanning, true},
          {RadioState::poweredOff, RadioAuthorization::notDetermined, Case::scanning, true},
          {RadioState::unauthorized, RadioAuthorization::denied, Case::unauthorized, false}},
         false},
        {"granted while off, then switched on",
         {{RadioState::poweredOff, RadioAuthorization::allowedAlways, Case::poweredOff, true},
          {RadioState::poweredOn, RadioAuthorization::allowedAlways, Case::scanning, false}},
         true},
        {"no adapter", {{RadioState::unsupported, RadioAuthorization::allowedAlways, Case::failed, false}}, false},
        {"resetting changes nothing",
         {{RadioState::resetting, RadioAuthorization::allowedAlways, Case::scanning, true}},
         false},
    };
    for (const Scenario &s : scenarios) {
        // State and pending scan carry over between reports, so each scenario gets its own service
        // and central; only the steps inside a scenario build on one another.
        OmiBluetoothService fresh(defaults.store(), clock, [this] {
            auto made = std::make_unique<ScriptedWearableCentral>();
            central = made.get();
            return made;
        });
        fresh.startScan();
        for (size_t i = 0; i < s.steps.size(); ++i) {
            central->setRadio(s.steps[i].state, s.steps[i].authorization);
            EXPECT_EQ(fresh.state().kind, s.steps[i].expected) << s.name << " step " << i;
            EXPECT_EQ(fresh.pendingScan(), s.steps[i].stillPending) << s.name << " step " << i;
        }
        EXPECT_EQ(!central->scans.empty(), s.scanned) << s.name;
        if (fresh.state().is(Case::failed)) {
            EXPECT_EQ(fresh.state().text, OmiBluetoothService::unsupportedMessage) << s.name;
        }
    }
}

TEST_F(OmiBluetoothServiceTest, StartScanOnAnUnusableRadioOnlyLogs)
{
    service->startScan();
    central->setRadio(RadioState::poweredOff, RadioAuthorization::allowedAlways);
    // Stopping drops the scan that would otherwise wait for the radio, so the next report leaves
    // the service in poweredOff with nothing pending.
    service->stopScan();
    central->setRadio(RadioState::poweredOff, RadioAuthorization::allowedAlways);
    ASSERT_EQ(service->state(), OmiConnectionState::of(Case::poweredOff));
    const qsizetype before = infoLines().size();

    // Unlike a radio that has not reported yet, one known to be off does not defer the request.
    // Nothing is left pending, so a later poweredOn report has no scan to start.
    service->startScan();
    EXPECT_EQ(infoLines().mid(before), QStringList{QStringLiteral("startScan: bluetooth not usable (4)")});
    EXPECT_EQ(service->state(), OmiConnectionState::of(Case::poweredOff));
    EXPECT_FALSE(service->pendingScan());
    EXPECT_TRUE(central->scans.empty());
}

TEST_F(OmiBluetoothServiceTest, StopScanLeavesOtherStatesAlone)
{
    pairFromScan();
    ASSERT_TRUE(service->state().is(Case::connected));
    // stopScan() undoes a scan and nothing else; resetting to idle regardless would hide a live
    // connection.
    service->stopScan();
    EXPECT_TRUE(service->state().is(Case::connected));

    OmiBluetoothService scanning(defaults.store(), clock, [] { return std::make_unique<ScriptedWearableCentral>(); });
    scanning.startScan();
    // Here the scan is still waiting for the radio, so stopping must clear the pending flag as
    // well as the state, or a later poweredOn report would start it.
    scanning.stopScan();
    EXPECT_TRUE(scanning.state().is(Case::idle));
    EXPECT_FALSE(scanning.pendingScan());
}

TEST_F(OmiBluetoothServiceTest, LaunchWithAStoredPairingConnectsOnThePoweredOnReport)
{
    storePairing();
    // reconnect() opens the central because a pairing is stored, but stops there while the radio
    // state is unknown.
    service->reconnect();
    ASSERT_EQ(centralsMade, 1);
    EXPECT_TRUE(central->retrieved.empty()) << "the radio is still unknown: stop without a line";
    EXPECT_EQ(infoLines(), QStringList{QStringLiteral("radio: activating Bluetooth for intent reconnect")});

    central->setRadio(RadioState::poweredOn, RadioAuthorization::allowedAlways);
    // The report resumes the reconnect: the device is looked up by its stored address and
    // connected directly, without a scan.
    EXPECT_EQ(central->retrieved, std::vector<QString>{QString::fromLatin1(address)});
    ASSERT_EQ(central->connects.size(), 1u);
    EXPECT_TRUE(infoLines().contains(QStringLiteral("reconnect: connecting to %1").arg(QString::fromLatin1(address))));
    settle();
    EXPECT_TRUE(service->state().is(Case::connected));
}

TEST_F(OmiBluetoothServiceTest, APairingTheSystemForgotIsCleared)
{
    storePairing();
    // The radio is already on when the service receives the central, so reconnect() reaches the
    // lookup within the same call and needs no later report.
    setUpCentral = [](ScriptedWearableCentral &c) {
        c.knownToSystem = false;
        c.radioState = RadioState::poweredOn;
        c.radioAuthorization = RadioAuthorization::allowedAlways;
    };
    service->reconnect();
    EXPECT_TRUE(infoLines().contains(QStringLiteral("reconnect: paired peripheral unknown to BlueZ; clearing")));
    // Both keys go together, along with the published name, battery and codec, so the next
    // reconnect() starts from no pairing rather than failing the same lookup again.
    EXPECT_FALSE(defaults.store().contains(OmiBluetoothService::pairedIdentifierKey));
    EXPECT_FALSE(defaults.store().contains(OmiBluetoothService::pairedNameKey));
    EXPECT_FALSE(service->pairedDeviceName());
    EXPECT_FALSE(service->batteryLevel());
    EXPECT_EQ(service->audioCodec(), OmiAudioCodec::unknown);
    EXPECT_TRUE(service->state().is(Case::idle));
}

TEST_F(OmiBluetoothServiceTest, ANamelessDeviceShowsOmiAndKeepsTheEarlierName)
{
    storePairing(QStringLiteral("Earlier"));
    // A new service is needed here because the stored name is read at creation.
    OmiBluetoothService fresh(defaults.store(), clock, [this] {
        auto made = std::make_unique<ScriptedWearableCentral>();
        made->peripheral.name.reset();
        central = made.get();
        return made;
    });
    fresh.startScan();
    central->setRadio(RadioState::poweredOn, RadioAuthorization::allowedAlways);
    central->appear();
    // The placeholder appears in the connection state only. It is not written to the store, so a
    // name learned earlier survives a connection in which the device reports none.
    EXPECT_EQ(fresh.state(), OmiConnectionState::connecting(QStringLiteral("Omi")));
    settle();
    EXPECT_EQ(fresh.state(), OmiConnectionState::connected(QStringLiteral("Omi")));
    EXPECT_EQ(fresh.pairedDeviceName(), QStringLiteral("Earlier"));
    EXPECT_EQ(defaults.store().string(OmiBluetoothService::pairedNameKey), QStringLiteral("Earlier"));
}

TEST_F(OmiBluetoothServiceTest, ADropRetriesAfterThreeSecondsNotOnThePoweredOnReport)
{
    pairFromScan();
    central->drop(QStringLiteral("link lost"));
    EXPECT_TRUE(service->state().is(Case::disconnected));
    EXPECT_TRUE(infoLines().contains(QStringLiteral("BT: disconnected (link lost)")));

    central->setRadio(RadioState::poweredOn, RadioAuthorization::allowedAlways);
    EXPECT_TRUE(service->state().is(Case::idle)) << "becameReady turns disconnected into idle";
    EXPECT_EQ(central->connects.size(), 1u) << "the old peripheral is still held: no reconnect by itself";

    // The three seconds count from the drop. No time passes between it and the radio report, so
    // the retry is still absent at 2999 ms and comes at 3000 ms.
    advance(2999);
    EXPECT_EQ(central->connects.size(), 1u);
    advance(1);
    EXPECT_EQ(central->connects.size(), 2u);
    settle();
    EXPECT_TRUE(service->state().is(Case::connected));
}

TEST_F(OmiBluetoothServiceTest, TwoFailuresWithinThreeSecondsMakeOneRetry)
{
    pairFromScan();
    // The central now leaves connect requests unanswered, so a retry stays in connecting and the
    // number of requests can be counted.
    central->answersConnect = false;
    central->failConnect(QStringLiteral("Peer unreachable"));
    EXPECT_EQ(service->state(), OmiConnectionState::failed(QStringLiteral("Peer unreachable")));
    advance(2000);
    // The first failure set a retry for 3000 ms. This one, at 2000 ms and without a message, moves
    // it to 5000 ms and falls back to the standard text. Nothing therefore happens at 3500 ms, and
    // one connect follows at 5000 ms.
    central->failConnect(std::nullopt);
    EXPECT_EQ(service->state(), OmiConnectionState::failed(OmiBluetoothService::connectFailedMessage));
    advance(1500);
    EXPECT_EQ(central->connects.size(), 1u) << "the first retry was replaced";
    advance(1500);
    EXPECT_EQ(central->connects.size(), 2u);
    // Ten more seconds bring no further request: the replaced retry is really gone, and an
    // unanswered connect is not repeated.
    advance(10000);
    EXPECT_EQ(central->connects.size(), 2u);
    EXPECT_TRUE(service->state().is(Case::connecting));
    bool errorLine = false;
    for (const auto &line : log.lines())
        errorLine
            |= line.type == QtCriticalMsg && line.message == QStringLiteral("BT: didFailToConnect: Peer unreachable");
    EXPECT_TRUE(errorLine);
}

TEST_F(OmiBluetoothServiceTest, UnpairWhileConnectedForgetsAndTheRetryFindsNoPairing)
{
    pairFromScan();
    service->unpair();
    EXPECT_TRUE(service->state().is(Case::idle));
    // The link is cancelled as well as forgotten; the state is idle at once, before the disconnect
    // has been reported.
    EXPECT_EQ(central->cancels.size(), 1u);
    EXPECT_FALSE(defaults.store().contains(OmiBluetoothService::pairedIdentifierKey));
    EXPECT_FALSE(service->batteryLevel());
    EXPECT_EQ(service->audioCodec(), OmiAudioCodec::unknown);

    // The disconnect report arrives after the pairing is gone. It still sets a retry like any
    // other drop, but that retry finds no stored identifier and ends with a log line instead of a
    // connect.
    central->drop();
    EXPECT_TRUE(service->state().is(Case::disconnected));
    advance(3000);
    EXPECT_EQ(infoLines().back(), QStringLiteral("reconnect: no paired peripheral"));
    EXPECT_EQ(central->connects.size(), 1u);
}

TEST_F(OmiBluetoothServiceTest, KeepaliveReadsTheBatteryEveryTwoSecondsUntilTheDrop)
{
    pairFromScan();
    const auto batteryReads
        = [this] { return std::count(central->reads.begin(), central->reads.end(), OmiGatt::batteryLevel()); };
    EXPECT_EQ(batteryReads(), 1) << "read once when found";
    // The spy is attached after the first read, so it counts the two keepalive reads alone.
    QSignalSpy battery(service.get(), &OmiBluetoothService::batteryLevelChanged);
    // The byte is taken as unsigned: 200 stays 200, where a signed reading would give -56.
    central->values[OmiGatt::batteryLevel()] = QByteArray(1, char(200));
    advance(2000);
    EXPECT_EQ(batteryReads(), 2);
    EXPECT_EQ(service->batteryLevel(), 200) << "not clamped";
    advance(2000);
    EXPECT_EQ(batteryReads(), 3);
    // The second read returns 200 again and still emits the signal, so listeners cannot take it as
    // proof of a change.
    EXPECT_EQ(battery.count(), 2) << "every read republishes";

    central->drop();
    // Two seconds is long enough for another keepalive read but short of the three-second retry,
    // so a new connection cannot add a read of its own.
    advance(2000);
    EXPECT_EQ(batteryReads(), 3);
}

TEST_F(OmiBluetoothServiceTest, NotificationsBecomeStreamsAndPublishedValues)
{
    pairFromScan();
    QList<OmiButtonEvent> buttons;
    QList<QByteArray> frames;
    QObject::connect(service.get(), &OmiBluetoothService::buttonEvent, [&](OmiButtonEvent e) { buttons.append(e); });
    QObject::connect(service.get(), &OmiBluetoothService::audioFrame, [&](const QByteArray &b) { frames.append(b); });

    for (quint8 b : {1, 2, 3, 4, 5, 0, 6})
        central->pressButton(b);
    // Only the first byte counts: 3 gives a long tap and the 9 after it is ignored, which is why
    // the unknown-byte line appears just twice, for 0 and 6.
    central->notify(OmiGatt::buttonTrigger(), QByteArray("\x03\x09", 2));
    EXPECT_EQ(buttons,
              (QList<OmiButtonEvent>{OmiButtonEvent::singleTap, OmiButtonEvent::doubleTap, OmiButtonEvent::longTap,
                                     OmiButtonEvent::press, OmiButtonEvent::release, OmiButtonEvent::longTap}));
    EXPECT_EQ(infoLines().count(QStringLiteral("button: byte not in known map (1=single 2=double 3=long)")), 2);

    central->notify(OmiGatt::audioCodec(), QByteArray(1, char(2)));
    EXPECT_EQ(service->audioCodec(), OmiAudioCodec::opus) << "an unrecognised byte keeps the codec";
    EXPECT_TRUE(infoLines().contains(QStringLiteral("audio codec unrecognized: 02")));
    central->notify(OmiGatt::audioCodec(), QByteArray(1, char(1)));
    EXPECT_EQ(service->audioCodec(), OmiAudioCodec::pcm8);

    const qsizetype before = infoLines().size();
    // Frame 200 is i = 199, with 7 bytes; frame 400 is i = 399, with 1 + 399 % 5 = 5 bytes. These
    // are the sizes the two progress lines must show, one line for every 200 frames.
    for (int i = 0; i < 400; ++i)
        central->sendAudio(i == 199 ? QByteArray(7, 'x') : QByteArray(1 + i % 5, char(i)));
    // The empty value is frame 401: it is counted and passed on, but adds no progress line.
    central->sendAudio(QByteArray());
    EXPECT_EQ(frames.size(), 401);
    EXPECT_EQ(frames.at(3), QByteArray(4, char(3)));
    EXPECT_TRUE(frames.back().isEmpty()) << "an empty value is sent too";
    EXPECT_EQ(service->audioFrameCount(), 401u);
    EXPECT_EQ(infoLines().mid(before),
              (QStringList{QStringLiteral("audio: 200 frames received (last size=7)"),
                           QStringLiteral("audio: 400 frames received (last size=5)")}));
}

TEST_F(OmiBluetoothServiceTest, CandidateButtonsAndErrorReports)
{
    const QUuid candidate(QStringLiteral("23ba7926-0000-1000-7450-346eac492e92"));
    // Adds a further characteristic to the scripted device's second service; the service under
    // test must subscribe to it besides the regular button trigger.
    setUpCentral = [candidate](ScriptedWearableCentral &c) { c.gatt[1].characteristics.push_back({candidate, 0x10}); };
    pairFromScan();
    EXPECT_TRUE(central->subscribedTo(candidate));
    QList<OmiButtonEvent> buttons;
    QObject::connect(service.get(), &OmiBluetoothService::buttonEvent, [&](OmiButtonEvent e) { buttons.append(e); });

    // A candidate has no byte map: zero is silent, and the 7 sent next counts as a single tap.
    central->notify(candidate, QByteArray(1, char(0)));
    EXPECT_TRUE(buttons.isEmpty());
    central->notify(candidate, QByteArray(1, char(7)));
    EXPECT_EQ(buttons, QList<OmiButtonEvent>{OmiButtonEvent::singleTap});

    const qsizetype before = log.lines().size();
    QSignalSpy frames(service.get(), &OmiBluetoothService::audioFrame);
    // The signal is emitted directly because these reports carry an error or no value at all. An
    // error discards the bytes that came with it and logs one critical line.
    Q_EMIT central->valueUpdated(OmiGatt::audioService(), OmiGatt::audioDataStream(), QByteArray("abc"),
                                 QStringLiteral("Read not permitted"));
    // A missing value without an error is dropped silently, unlike an empty value, which is passed
    // on as a frame.
    Q_EMIT central->valueUpdated(OmiGatt::audioService(), OmiGatt::audioDataStream(), std::nullopt, std::nullopt);
    EXPECT_EQ(frames.count(), 0);
    const auto after = log.lines().mid(before);
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after.front().type, QtCriticalMsg);
    EXPECT_EQ(after.front().message,
              QStringLiteral("didUpdateValueFor 19b10001-e8f2-537e-4f6c-d104768a1214 error: Read not permitted"));
}

} // namespace
