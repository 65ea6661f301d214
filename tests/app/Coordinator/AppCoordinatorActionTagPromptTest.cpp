/*
 * Checks that making a coordinator publishes the action tag prompt with the hotkey label filled
 * in, and that a reported label change publishes it again.
 */
#include "core/Actions/ActionTags/ActionTagPrompt.h"
#include "core/Chat/Transport/ChatSystemPrompts.h"
#include "tests/app/Coordinator/CoordinatorFixture.h"

#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;

TEST(AppCoordinatorActionTagPrompt, PublishedWithTheHotkeyLabelAndRepublishedOnItsChange)
{
    // The prompt is static state that outlives the fixture, so the old value is put back after the
    // inner scope has destroyed the coordinator.
    const QString before = ChatSystemPrompts::actionTagPrompt();
    {
        CoordinatorFixture fixture;
        fixture.make();
        const QString published = ChatSystemPrompts::actionTagPrompt();
        EXPECT_FALSE(published.contains(ActionTagPrompt::promptToken));
        EXPECT_EQ(published.count(QStringLiteral("Right Alt")), 3);
        EXPECT_EQ(published,
                  ActionTagPrompt::withHotkey(ActionTagPrompt::assembledPrompt(), QStringLiteral("Right Alt")));

        // The coordinator must have set this callback before the test can call it.
        ASSERT_TRUE(fixture.voice->onAssistantKeyLabelChanged);
        fixture.voice->onAssistantKeyLabelChanged(QStringLiteral("Hyper+K"));
        const QString changed = ChatSystemPrompts::actionTagPrompt();
        EXPECT_EQ(changed.count(QStringLiteral("Hyper+K")), 3);
        EXPECT_FALSE(changed.contains(QStringLiteral("Right Alt")));
    }
    ChatSystemPrompts::setActionTagPrompt(before);
}
