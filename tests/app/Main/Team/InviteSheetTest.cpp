#include "app/Main/Team/InviteSheet.h"

#include "app/Main/Team/InvitePill.h"
#include "app/Main/Team/ReferralPanel.h"
#include "app/Main/Team/TeamPanel.h"
#include "tests/app/Main/Team/InviteFixtures.h"
#include "tests/support/AccessibleNameAudit.h"
#include "ui/DesignTokens.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QPointer>
#include <QSignalSpy>

namespace quillstead {
namespace {

// The match ignores case but does not trim, so "tEaM" opens the team panel while " team" and
// "teams" fall back to the friend panel, as does an absent word.
TEST(InviteKindTest, OnlyTheWordTeamInAnyCaseOpensTheTeamPanel)
{
    const struct
    {
        const char *name;
        std::optional<QString> word;
        InviteKind kind;
    } rows[] = {
        {"team", QStringLiteral("team"), InviteKind::team},
        {"upperCase", QStringLiteral("TEAM"), InviteKind::team},
        {"mixedCase", QStringLiteral("tEaM"), InviteKind::team},
        {"leadingBlank", QStringLiteral(" team"), InviteKind::friend_},
        {"trailingBlank", QStringLiteral("team "), InviteKind::friend_},
        {"otherWord", QStringLiteral("teams"), InviteKind::friend_},
        {"friend", QStringLiteral("friend"), InviteKind::friend_},
        {"empty", QString(), InviteKind::friend_},
        {"absent", std::nullopt, InviteKind::friend_},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(inviteKindFrom(row.word), row.kind);
    }
}

TEST(InviteSheetTest, TitleAndPanelByKindAtTheSheetsWidth)
{
    const struct
    {
        const char *name;
        InviteKind kind;
        QString title;
    } rows[] = {
        {"team", InviteKind::team, QStringLiteral("Invite your team")},
        {"friend", InviteKind::friend_, QStringLiteral("Invite a friend")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        InviteSheet sheet(row.kind);
        // Applies the layout without showing the sheet. That is enough for shownText(), which asks
        // whether a label would be visible within the sheet.
        sheet.adjustSize();
        EXPECT_EQ(sheet.width(), 460);
        EXPECT_EQ(test::shownText(sheet, QStringLiteral("inviteSheetTitle")), row.title);
        EXPECT_EQ(sheet.teamPanel() != nullptr, row.kind == InviteKind::team);
        EXPECT_EQ(sheet.referralPanel() != nullptr, row.kind == InviteKind::friend_);
        const QWidget *panel = sheet.teamPanel() ? static_cast<QWidget *>(sheet.teamPanel()) : sheet.referralPanel();
        EXPECT_EQ(panel->geometry().left(), 22);
        // QRect::right() is left + width - 1, so with margins of 22 in a sheet of 460 the panel
        // runs from 22 to 437 and is 416 wide.
        EXPECT_EQ(panel->geometry().right(), 460 - 22 - 1);
        EXPECT_TRUE(test::everyInteractiveWidgetIsNamed(&sheet));
    }
}

TEST(InviteSheetTest, ClosesAtOnceWhileThePanelLoads)
{
    // Declared first, so the client and its server outlive the window and the dialog that use
    // them.
    test::InviteBackend stand;
    QWidget window;
    window.show();
    QPointer<QDialog> dialog = presentInviteSheet(&window, stand.client, InviteKind::team);
    ASSERT_TRUE(dialog);
    auto *sheet = dialog->findChild<InviteSheet *>();
    ASSERT_NE(sheet, nullptr);
    // The panel is loading as soon as it is presented, before any answer can have come in, so the
    // click below falls into the load.
    EXPECT_TRUE(sheet->teamPanel()->state().loading);
    QTest::mouseClick(dialog->findChild<QAbstractButton *>(QStringLiteral("inviteSheetClose")), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    // Runs the deferred deletion now, as an ordinary round of events may leave it pending. The
    // QPointer then turns null, which proves the dialog is deleted and not just hidden.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(dialog);
    // Closing ends the load: after the membership's answer the record is not asked for.
    ASSERT_TRUE(test::settles([&] { return stand.requestsTo("GET", "/billing/status") == 1; }));
    // Leaves a little time for a wrong follow-up request to arrive; checking at once would pass
    // even if one were on its way.
    QTest::qWait(50);
    EXPECT_EQ(stand.requestsTo("GET", "/billing/team"), 0);
}

TEST(InvitePillTest, DisabledPillsIgnoreClicksAndShowTheMutedFill)
{
    InvitePill pill(QStringLiteral("Send"));
    pill.show();
    // The spy counts over the whole test, so 0 after the disabled click and 2 at the end mean that
    // both quick clicks on the enabled pill counted.
    QSignalSpy clicks(&pill, &QAbstractButton::clicked);
    pill.setEnabled(false);
    EXPECT_EQ(pill.fillColour(), AppColor::muted2());
    QTest::mouseClick(&pill, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 0);
    pill.setEnabled(true);
    EXPECT_EQ(pill.fillColour(), AppColor::accent());
    QTest::mouseClick(&pill, Qt::LeftButton);
    QTest::mouseClick(&pill, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 2);
}

TEST(InvitePillTest, TakesItsTitlesWidthAndNeverStretches)
{
    QWidget row;
    auto *layout = new QHBoxLayout(&row);
    auto *shortPill = new InvitePill(QStringLiteral("Copy"), &row);
    auto *longPill = new InvitePill(QStringLiteral("Request to join the whole organisation"), &row);
    layout->addWidget(shortPill);
    layout->addWidget(longPill);
    // Far wider and taller than the two pills need, so a pill that could stretch would take up the
    // spare room and fail the size checks.
    row.resize(1200, 60);
    row.show();
    QApplication::processEvents();
    for (InvitePill *pill : {shortPill, longPill}) {
        const QFontMetrics metrics(pill->font());
        // The size follows from the pill's own font, text width plus 26 and line height plus 12,
        // so the test holds whatever font the platform supplies.
        EXPECT_EQ(pill->width(), metrics.horizontalAdvance(pill->text()) + 26);
        EXPECT_EQ(pill->height(), metrics.height() + 12);
    }
    EXPECT_GT(longPill->width(), shortPill->width());
    EXPECT_EQ(shortPill->accessibleName(), QStringLiteral("Copy"));
}

} // namespace
} // namespace quillstead
