#include "app/Main/MainWindowAreas.h"
#include "app/Main/Tour/MainTourController.h"
#include "app/Main/Tour/MainTourOverlay.h"
#include "tests/app/Coordinator/CoordinatorFixture.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;

namespace {

// The window built with the application's own areas: a first-time viewer gets the tour over the
// whole content after the pause, in the assistant thread, and the invite sheet is the real one.
TEST(MainWindowAreas, TheTourShowsOverTheWindowAndTheInviteSheetIsReal)
{
    CoordinatorFixture f;
    AppCoordinator *coordinator = f.startIdle();
    ASSERT_TRUE(coordinator);
    f.defaults().set(QStringLiteral("Quillstead.education.dictationHotkeyShown"), true);
    MainTourController tour(nullptr, [](const QString &, const AnalyticsProperties &) {});
    SharedInstance<MainTourController>::ScopedOverride installed(&tour);

    auto view = std::make_unique<MainAppView>(*coordinator, mainWindowAreas());
    view->resize(1280, 860);
    view->show();
    coordinator->chat().selectThread(QStringLiteral("elsewhere"));
    f.env.clock.clock.advance(MainAppView::tourStartDelay);
    ASSERT_TRUE(processEventsUntil([&] { return tour.isRunning(); }));

    auto *overlay = view->findChild<MainTourOverlay *>();
    ASSERT_TRUE(overlay);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->geometry(), view->rect());
    EXPECT_EQ(coordinator->chat().currentThreadId(), ChatSession::assistantId);

    view->openInviteSheet();
    auto *sheet = view->findChild<QDialog *>(QStringLiteral("inviteSheetDialog"));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->accessibleName(), QStringLiteral("Invite a friend"));
    sheet->close();
}

} // namespace
