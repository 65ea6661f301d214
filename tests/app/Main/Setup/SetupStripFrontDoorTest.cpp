/*
 * Runs the setup strip inside a real thread pane, fed by a shared SetupTasksModel. Provider
 * answers and a stored tour flag change the model, the strip follows, and its button presses come
 * out as signals of the pane. The model has to be installed as the shared instance before the pane
 * is created.
 */
#include "app/Main/Design/PlainTextButton.h"
#include "app/Main/Setup/SetupChecklistViews.h"
#include "app/Main/Thread/ThreadPane.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Config/SharedInstance.h"
#include "tests/app/Main/Thread/ThreadPaneFixture.h"
#include "tests/support/TempFixtures.h"

#include <QLabel>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace quillstead {
namespace {

// Google answers connected once `connected` is set; every other provider is not.
class SwitchableSource final : public IntegrationStatusSource
{
public:
    bool connected = false;
    // Counts status calls, which lets the test see that a refresh has taken place.
    int asked = 0;
    // Reads the flag on each call, so flipping it takes effect only at the next refresh.
    QCoro::Task<Status> status(IntegrationProvider provider) override
    {
        ++asked;
        co_return Status{connected && provider == IntegrationProvider::google, {}};
    }
    bool messagesFullyConnected() const override { return false; }
};

TEST(SetupStripInTheFrontDoor, FollowsTheSharedModelAndSendsItsIntents)
{
    // Declaration order matters: locals are destroyed in reverse, so the pane goes before the
    // override, the model and the store beneath it.
    test::ScopedTempDefaults defaults;
    auto source = std::make_shared<SwitchableSource>();
    SetupTasksModel model(&defaults.store(), source);
    SharedInstance<SetupTasksModel>::ScopedOverride installed(&model);

    test::PaneFixture f;
    f.pane.setAssistantKeyLabel(QStringLiteral("Right Alt"));
    f.pane.setThread(test::paneThread(ChatSession::assistantId, std::nullopt));
    ASSERT_EQ(f.pane.area(), ThreadPane::Area::frontDoor);
    ASSERT_TRUE(test::processEventsUntil([&] { return source->asked == 4; })) << "shown: one unforced refresh";

    // Looks the strip up on every use, so no pointer is kept across model changes.
    const auto strip = [&f] { return f.pane.findChild<SetupStrip *>(); };
    ASSERT_TRUE(strip());
    EXPECT_EQ(strip()->state(), (SetupTasksState{false, false, false}));
    QSignalSpy add(&f.pane, &ThreadPane::addIntegrationsRequested);
    QSignalSpy screens(&f.pane, &ThreadPane::openScreenRequested);
    strip()->findChild<PlainTextButton *>()->click();
    EXPECT_EQ(add.count(), 1);

    source->connected = true;
    // The refresh is started without being awaited; the event pumping below carries it to its end.
    detach(model.refreshIntegrations(true), "test");
    ASSERT_TRUE(test::processEventsUntil([&] { return strip()->state().integrationsDone; }));
    // One connected provider is enough to finish the first step, so the same button now leads to
    // the helpers screen.
    strip()->findChild<PlainTextButton *>()->click();
    ASSERT_EQ(screens.count(), 1);
    EXPECT_EQ(screens[0][0].value<FrontDoor::Screen>(), FrontDoor::Screen::helpers);

    // Writing the flag to the store updates the strip at once, with no refresh and no event
    // processing in between.
    defaults.store().set(SetupTasksModel::helpersTourSeenKey, true);
    EXPECT_EQ(strip()->state(), (SetupTasksState{true, true, false}));
    EXPECT_EQ(strip()->findChild<QLabel *>(QStringLiteral("setupStepHint"))->text(),
              QStringLiteral("Hold Right Alt anywhere and say what you need"));
}

} // namespace
} // namespace quillstead
