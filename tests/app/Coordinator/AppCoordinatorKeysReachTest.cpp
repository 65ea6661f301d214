#include "app/Services/Account/PermissionsService.h"
#include "tests/app/Coordinator/CoordinatorFixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;

TEST(AppCoordinatorKeysReach, FollowsTheKeysThisDesktopNeverDeliversByTheirNames)
{
    using Why = HoldKeyReach::Why;
    CoordinatorFixture fixture;
    AppCoordinator &coordinator = fixture.make();
    QSignalSpy told(&coordinator, &AppCoordinator::keysReachChanged);
    EXPECT_EQ(coordinator.keysReach(), (HeldKeysReach{true, true}));

    const QString assistant = coordinator.assistantKeyLabel();
    const QString dictation = coordinator.dictationKeyLabel();
    const GlobalKeysState serving{
        GlobalKeysState::Source::portal, GlobalKeysState::Availability::available, QStringLiteral("KDE"), {}};
    const struct
    {
        const char *row;
        std::vector<GlobalKeysState::UnreachableKey> unreachable;
        HeldKeysReach reach;
    } rows[] = {
        {"the assistant key is AltGr", {{assistant, Why::rightAltIsAltGr}}, {false, true}},
        {"the dictation key is Super alone", {{dictation, Why::superAloneOnKde}}, {true, false}},
        {"both", {{assistant, Why::rightAltIsAltGr}, {dictation, Why::superAloneOnKde}}, {false, false}},
        {"another key", {{QStringLiteral("Left Super"), Why::superAloneOnKde}}, {true, true}},
        {"none", {}, {true, true}},
    };
    HeldKeysReach before;
    for (const auto &row : rows) {
        told.clear();
        GlobalKeysState state = serving;
        state.unreachable = row.unreachable;
        coordinator.permissions().setGlobalKeys(state);
        EXPECT_EQ(coordinator.keysReach(), row.reach) << row.row;
        EXPECT_EQ(told.count(), row.reach == before ? 0 : 1) << row.row;
        before = row.reach;
    }
}
