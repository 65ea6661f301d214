/*
 * Feeds the permissions service one desktop state after another and checks which of the two held
 * keys the coordinator reports as reaching the app. Each table row sets an availability and a list
 * of undeliverable keys, then compares the resulting pair, assistant key first and dictation key
 * second. One coordinator serves the whole table, so the order of the rows matters to the change
 * signal, which is expected only when the pair differs from the row before.
 */
#include "app/Services/Account/PermissionsService.h"
#include "tests/app/Coordinator/CoordinatorFixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;

// Which keys reach Ondi follows the desktop: the keys it never delivers, by their names, and whether it
// serves hotkeys at all.
TEST(AppCoordinatorKeysReach, FollowsTheDesktopsKeysByTheirNames)
{
    using Why = HoldKeyReach::Why;
    using Availability = GlobalKeysState::Availability;
    CoordinatorFixture fixture;
    AppCoordinator &coordinator = fixture.make();
    QSignalSpy told(&coordinator, &AppCoordinator::keysReachChanged);
    EXPECT_EQ(coordinator.keysReach(), (HeldKeysReach{KeyReach::reaches, KeyReach::reaches}));

    // The rows use the labels the coordinator itself gives, because an undeliverable key is
    // matched to a held key by its name.
    const QString assistant = coordinator.assistantKeyLabel();
    const QString dictation = coordinator.dictationKeyLabel();
    const KeyReach yes = KeyReach::reaches;
    const KeyReach taken = KeyReach::keyTaken;
    const struct
    {
        const char *row;
        Availability availability;
        // A listed key matters only while hotkeys may still work: under declined both keys report
        // refused, even with the assistant key listed.
        std::vector<GlobalKeysState::UnreachableKey> unreachable;
        HeldKeysReach reach;
    } rows[] = {
        {"the assistant key is AltGr", Availability::available, {{assistant, Why::rightAltIsAltGr}}, {taken, yes}},
        {"the dictation key is Super alone",
         Availability::available,
         {{dictation, Why::superAloneOnKde}},
         {yes, taken}},
        {"both",
         Availability::available,
         {{assistant, Why::rightAltIsAltGr}, {dictation, Why::superAloneOnKde}},
         {taken, taken}},
        {"another key", Availability::available, {{QStringLiteral("Left Super"), Why::superAloneOnKde}}, {yes, yes}},
        {"none", Availability::available, {}, {yes, yes}},
        {"refused", Availability::declined, {}, {KeyReach::refused, KeyReach::refused}},
        {"refused, a key AltGr besides",
         Availability::declined,
         {{assistant, Why::rightAltIsAltGr}},
         {KeyReach::refused, KeyReach::refused}},
        {"no hotkeys on this desktop", Availability::none, {}, {KeyReach::noHotkeys, KeyReach::noHotkeys}},
        {"taken without a key", Availability::unassigned, {}, {KeyReach::unassigned, KeyReach::unassigned}},
        {"still asking", Availability::unknown, {}, {yes, yes}},
        {"still asking, a key AltGr", Availability::unknown, {{assistant, Why::rightAltIsAltGr}}, {taken, yes}},
    };
    // Carries the previous row's pair: "both" to "another key" changes it and expects one signal,
    // while "another key" to "none" leaves it and expects zero.
    HeldKeysReach before;
    for (const auto &row : rows) {
        // Drops the signals of earlier rows, so the count below belongs to this state alone.
        told.clear();
        GlobalKeysState state{GlobalKeysState::Source::portal, row.availability, QStringLiteral("KDE"), {}};
        state.unreachable = row.unreachable;
        coordinator.permissions().setGlobalKeys(state);
        EXPECT_EQ(coordinator.keysReach(), row.reach) << row.row;
        EXPECT_EQ(told.count(), row.reach == before ? 0 : 1) << row.row;
        before = row.reach;
    }
}
