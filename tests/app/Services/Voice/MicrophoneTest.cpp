/*
 * Checks how the microphone list is tidied, how a saved choice is matched against the devices
 * present, and how the live level decides whether it hears anything. The policy functions are
 * tested as plain tables, from input to result. The store sits between an audio input and the
 * saved defaults: it lists devices when first read, then follows the input's changes and signals
 * only real differences. The level meter runs on a manual clock, so its three-second limit can be
 * tested to the millisecond.
 */
#include "app/Services/Voice/Microphone.h"

#include "platform/Audio/WavAudioInput.h"
#include "tests/support/ManualClock.h"
#include "tests/support/TempFixtures.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace quillstead;

namespace {

// The first two fields get the same text, so a test can name a device by one short string.
InputDevice dev(const char *uid, const char *name)
{
    return {QByteArray(uid), QString::fromLatin1(uid), QString::fromLatin1(name)};
}

// Reduces a list to its uids, which is enough to compare both membership and order, and prints
// readably on failure.
QStringList uids(const QList<InputDevice> &list)
{
    QStringList out;
    for (const auto &d : list)
        out.append(d.uid);
    return out;
}

} // namespace

TEST(MicrophonePolicy, NormalizedListDropsLaterDuplicatesAndSortsByNameIgnoringCase)
{
    // In the first row the second "a" goes before sorting: "Zed" stays under "a", and "Mic" sorts
    // ahead of it. Had the later entry won, "Alpha" would have put "a" first. Names that differ
    // only in case count as equal and keep the order they came in.
    const struct
    {
        const char *name;
        QList<InputDevice> input;
        QStringList expected;
    } rows[] = {
        {"duplicateUidKeepsTheFirst", {dev("a", "Zed"), dev("b", "Mic"), dev("a", "Alpha")}, {"b", "a"}},
        {"caseOnlyDifferenceKeepsSystemOrder", {dev("x", "usb mic"), dev("y", "USB Mic")}, {"x", "y"}},
        {"alphabeticalRegardlessOfCase", {dev("1", "beta"), dev("2", "Alpha"), dev("3", "Gamma")}, {"2", "1", "3"}},
        {"empty", {}, {}},
    };
    for (const auto &row : rows)
        EXPECT_EQ(uids(MicrophonePolicy::normalizedList(row.input)), row.expected) << row.name;
}

TEST(MicrophonePolicy, ResolveFollowsTheSavedDeviceOrFallsBackToTheDefault)
{
    const InputDevice usb = dev("usb", "USB Mic");
    const InputDevice builtIn = dev("builtin", "Built-in");
    // The expected value holds the chosen device, the name to show and whether a saved choice was
    // missing. With no usable choice the device stays empty and the name is the system default's,
    // or empty when there is no default either. An empty saved string counts as no choice, so it
    // does not report a fallback.
    const struct
    {
        const char *name;
        std::optional<QString> saved;
        QList<InputDevice> available;
        std::optional<InputDevice> systemDefault;
        InputDeviceResolution expected;
    } rows[] = {
        {"noSavedChoice", std::nullopt, {usb, builtIn}, builtIn, {std::nullopt, QStringLiteral("Built-in"), false}},
        {"emptySavedIsNone", QString(), {usb, builtIn}, builtIn, {std::nullopt, QStringLiteral("Built-in"), false}},
        {"savedConnected", QStringLiteral("usb"), {usb, builtIn}, builtIn, {usb, QStringLiteral("USB Mic"), false}},
        {"savedMissing",
         QStringLiteral("gone"),
         {usb, builtIn},
         builtIn,
         {std::nullopt, QStringLiteral("Built-in"), true}},
        {"savedMissingNoDefault", QStringLiteral("gone"), {usb}, std::nullopt, {std::nullopt, std::nullopt, true}},
        {"savedConnectedNoDefault",
         QStringLiteral("usb"),
         {usb},
         std::nullopt,
         {usb, QStringLiteral("USB Mic"), false}},
    };
    for (const auto &row : rows)
        EXPECT_EQ(MicrophonePolicy::resolve(row.saved, row.available, row.systemDefault), row.expected) << row.name;
}

TEST(MicrophoneStore, SavedChoiceMissingNamesItAndSavingNoneRemovesBothKeys)
{
    test::ScopedTempDefaults defaults;
    WavAudioInput input;
    input.setDevices({{"builtin", QStringLiteral("Built-in")}}, QByteArray("builtin"));
    // The choice is saved while only the built-in device is present, so the store starts out with
    // a saved device it cannot find.
    MicrophonePolicy::save(InputDevice{"usb", QStringLiteral("usb"), QStringLiteral("USB Mic")}, defaults.store());
    MicrophoneStore store(input, defaults.store());
    EXPECT_EQ(store.selectedUID(), QStringLiteral("usb"));
    EXPECT_TRUE(store.resolution().fellBack);
    EXPECT_EQ(store.missingSavedName(), QStringLiteral("USB Mic"));

    // The name is kept under its own key beside the uid. Without it the choice is still missing,
    // but there is no name to show for it.
    defaults.store().remove(MicrophonePolicy::nameKey);
    EXPECT_EQ(store.missingSavedName(), std::nullopt);

    MicrophonePolicy::save(std::nullopt, defaults.store());
    EXPECT_FALSE(defaults.store().contains(MicrophonePolicy::uidKey));
    EXPECT_FALSE(defaults.store().contains(MicrophonePolicy::nameKey));
}

TEST(MicrophoneStore, RefreshPublishesOnlyChangesAndADefaultNotListedIsNone)
{
    test::ScopedTempDefaults defaults;
    WavAudioInput input;
    input.setDevices({{"a", QStringLiteral("A")}}, QByteArray("a"));
    MicrophoneStore store(input, defaults.store());
    QSignalSpy listSpy(&store, &MicrophoneStore::devicesChanged);
    QSignalSpy defaultSpy(&store, &MicrophoneStore::systemDefaultChanged);
    // Nothing has changed since the input was set up, so reading the list again must stay silent.
    store.refresh();
    EXPECT_EQ(listSpy.count(), 0);
    EXPECT_EQ(defaultSpy.count(), 0);

    // The store hears of this from the input, without a refresh() call. The default names a device
    // that is not in the list, so it changes from "a" to none, and that counts as one change.
    input.setDevices({{"a", QStringLiteral("A")}, {"b", QStringLiteral("B")}}, QByteArray("ghost"));
    EXPECT_EQ(listSpy.count(), 1);
    EXPECT_EQ(defaultSpy.count(), 1);
    EXPECT_EQ(store.systemDefault(), std::nullopt);
    EXPECT_EQ(store.resolution().displayName, std::nullopt);
}

// Listing opens the sound server: the store lists when first read, and that reading publishes
// nothing; a change the input reports afterwards publishes as before.
TEST(MicrophoneStore, ListsWhenFirstReadThenFollowsTheInput)
{
    test::ScopedTempDefaults defaults;
    WavAudioInput input;
    input.setDevices({{"a", QStringLiteral("A")}}, QByteArray("a"));
    MicrophoneStore store(input, defaults.store());
    QSignalSpy listSpy(&store, &MicrophoneStore::devicesChanged);
    EXPECT_EQ(input.listings(), 0) << "made without listing";
    EXPECT_EQ(uids(store.devices()), QStringList{QStringLiteral("a")});
    EXPECT_EQ(store.systemDefault()->uid, QStringLiteral("a"));
    // The devices and the default come from the same listing; reading the second does not ask the
    // input again.
    EXPECT_EQ(input.listings(), 1) << "listed once";
    EXPECT_EQ(listSpy.count(), 0);

    // Once the list has been read, a later change arrives by signal. The new device is then read
    // from the store without any explicit refresh.
    input.setDevices({{"b", QStringLiteral("B")}}, QByteArray("b"));
    EXPECT_EQ(listSpy.count(), 1);
    EXPECT_EQ(uids(store.devices()), QStringList{QStringLiteral("b")});
}

TEST(MicLiveLevel, TheCheckHearsAtAQuarterAndGivesUpAfterThreeSeconds)
{
    test::ManualClock clock;
    MicLiveLevel meter(clock);
    // Before begin() a loud sample leaves both the level and the verdict untouched, so stray audio
    // cannot pass the check.
    meter.ingest(0.9f); // not capturing: ignored
    EXPECT_EQ(meter.level(), 0.0f);
    EXPECT_EQ(meter.checkState(), MicLiveLevel::CheckState::waiting);

    meter.begin();
    // Just under the threshold of 0.25, so it must not count as hearing.
    meter.ingest(0.2499f);
    clock.advance(std::chrono::milliseconds(2999));
    // The limit is looked at in tick(): at 2999 ms the check still waits, and at exactly 3000 ms
    // it gives up.
    meter.tick();
    EXPECT_EQ(meter.checkState(), MicLiveLevel::CheckState::waiting);
    clock.advance(std::chrono::milliseconds(1));
    meter.tick();
    EXPECT_EQ(meter.checkState(), MicLiveLevel::CheckState::notHearing);
    // Giving up is not final: a loud enough sample still turns the verdict to hearing.
    meter.ingest(0.25f); // exactly the threshold counts, also late in the capture
    EXPECT_EQ(meter.checkState(), MicLiveLevel::CheckState::hearing);
    // Silence afterwards does not take the verdict back, since one loud sample settles it for this
    // capture.
    meter.ingest(0.0f);
    EXPECT_EQ(meter.checkState(), MicLiveLevel::CheckState::hearing);

    // Ending clears the level at once but leaves the verdict readable; the next begin() is what
    // resets it.
    meter.end();
    EXPECT_FALSE(meter.capturing());
    EXPECT_EQ(meter.level(), 0.0f);
    EXPECT_EQ(meter.checkState(), MicLiveLevel::CheckState::hearing); // kept until the next begin
    meter.begin();
    EXPECT_EQ(meter.checkState(), MicLiveLevel::CheckState::waiting);
}
