/*
 * Drives the root view and the menu bar as a user would and checks which page or item results. The
 * root tests share one pattern: a fixture makes the coordinator, a RootWidget is built over it and
 * an update gate, and only then does start() move the route away from launch. Pages are found
 * through root.current() and widgets by object name, so renaming either breaks these tests. The
 * menu tests install the menus into a bar, then read or trigger the resulting actions.
 */
#include "app/Main/RootWidget.h"
#include "app/Main/AppMenuBar.h"
#include "app/Onboarding/OnboardingChrome.h"
#include "app/Services/Diagnostics/SupportLinks.h"
#include "app/Services/Updates/ClientUpdateGate.h"
#include "tests/app/Coordinator/CoordinatorFixture.h"
#include "tests/support/ScopedAppConfig.h"
#include "ui/ActivitySpinner.h"
#include "ui/BrandMark.h"

#include <QAbstractButton>
#include <QKeySequence>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;
using Case = CoordinatorPhase::Case;

namespace {

// Walks one signed-in user from launch to main, back into onboarding and out again. The root is
// built before start(), which is the only moment the launch page with its spinner can be observed.
TEST(RootWidget, FollowsTheCoordinatorsRoute)
{
    CoordinatorFixture f;
    f.signInBeforeLaunch();
    f.markOnboarded();
    AppCoordinator &coordinator = f.make();
    ClientUpdateGate gate;
    RootWidget root(coordinator, gate);
    EXPECT_EQ(root.route(), RootRoute::launch);
    EXPECT_TRUE(root.current()->findChild<ActivitySpinner *>(QStringLiteral("launchBusy")));

    coordinator.start();
    // With a signed-in user the main route arrives some time after start(), so the test pumps
    // until it does.
    ASSERT_TRUE(f.settleUntil([&] { return root.route() == RootRoute::main; }));
    EXPECT_EQ(root.current()->objectName(), QStringLiteral("mainPlaceholder"));

    // Sent back into onboarding after completion: onboarding at the permissions step, not the main view.
    coordinator.enterAccessibilityPermissionGate();
    // Completion stays recorded while onboarding is showing, so the route cannot be derived from
    // that flag alone.
    EXPECT_TRUE(coordinator.didCompleteOnboarding());
    EXPECT_EQ(root.route(), RootRoute::onboarding);
    EXPECT_EQ(root.current()->objectName(), QStringLiteral("onboardingContainer"));

    // Moving on from the only step completes onboarding and returns to a fresh main view.
    auto *next = root.current()->findChild<QAbstractButton *>(QStringLiteral("primary"));
    ASSERT_TRUE(next);
    // The root is not shown in this test, so isVisible() would be false for every child;
    // isHidden() tells only whether the button itself was hidden.
    EXPECT_FALSE(next->isHidden());
    next->click();
    EXPECT_TRUE(coordinator.phase().is(Case::idle));
    EXPECT_EQ(root.route(), RootRoute::main);
}

TEST(RootWidget, SignedOutOnboardingOffersSignIn)
{
    CoordinatorFixture f;
    AppCoordinator &coordinator = f.make();
    ClientUpdateGate gate;
    RootWidget root(coordinator, gate);
    coordinator.start();
    // Signed out, the route is expected straight after start(), with no waiting.
    ASSERT_EQ(root.route(), RootRoute::onboarding);
    auto *signIn = root.current()->findChild<QAbstractButton *>(QStringLiteral("signInPrimary"));
    ASSERT_TRUE(signIn);
    EXPECT_FALSE(signIn->isHidden());

    // The gate is changed after the root was built, and the overlay must follow at once. It is
    // looked up from the root, not from the current page.
    gate.markRequired();
    auto *overlay = root.findChild<QLabel *>(QStringLiteral("updateRequiredOverlay"));
    ASSERT_TRUE(overlay);
    EXPECT_FALSE(overlay->isHidden());
}

// The onboarding window's pages: built from the onboarding look, every text whole, and nothing of the
// coordinator's inner state on show.
TEST(RootWidget, TheOnboardingPagesShowNoInternalsAndCutNoText)
{
    const struct
    {
        const char *name;
        bool signedIn;
        const char *action;
    } rows[] = {{"signed out", false, "signInPrimary"}, {"signed in", true, "signInPrimary"}};
    // Each row gets its own fixture, coordinator and root, so no sign-in or route carries over.
    // Sign-in has to be arranged before make() and start().
    for (const auto &row : rows) {
        CoordinatorFixture f;
        if (row.signedIn)
            f.signInBeforeLaunch();
        AppCoordinator &coordinator = f.make();
        ClientUpdateGate gate;
        RootWidget root(coordinator, gate);
        coordinator.start();
        ASSERT_TRUE(f.settleUntil([&] { return root.route() == RootRoute::onboarding; })) << row.name;
        // Showing the root at a fixed size gives the page a real layout; without it the visibility
        // and size checks below would mean nothing.
        root.resize(960, 640);
        root.show();
        QWidget *page = root.current();
        ASSERT_EQ(page->objectName(), QStringLiteral("onboardingContainer")) << row.name;
        for (QPushButton *button : page->findChildren<QPushButton *>())
            EXPECT_TRUE(qobject_cast<OnbButton *>(button) || qobject_cast<PlainTextButton *>(button))
                << row.name << ": no stock buttons";
        EXPECT_NE(page->findChild<OnbWindow *>(), nullptr) << row.name;
        auto *action = page->findChild<QAbstractButton *>(QLatin1String(row.action));
        ASSERT_NE(action, nullptr) << row.name;
        EXPECT_TRUE(action->isVisible()) << row.name;
        EXPECT_FALSE(action->accessibleName().isEmpty()) << row.name;
        EXPECT_GE(action->width(), action->sizeHint().width()) << row.name;
        // Hidden labels are skipped, since a layout gives them no space and their sizes say
        // nothing about cut text.
        for (const QLabel *label : page->findChildren<QLabel *>()) {
            if (!label->isVisible())
                continue;
            const QString text = label->text();
            // This is a substring match in either case, so a word such as "Steps" in a visible
            // label fails too.
            EXPECT_FALSE(text.contains(QStringLiteral("step"), Qt::CaseInsensitive))
                << row.name << ": " << text.toStdString();
            // QString::contains() is true for an empty argument, so this check relies on the
            // entry's raw value not being empty.
            EXPECT_FALSE(text.contains(rawValue(coordinator.onboardingEntry())))
                << row.name << ": " << text.toStdString();
            // A wrapping label may be narrower than its size hint and is whole if it is tall
            // enough for its width. A single-line label has to be as wide as its hint.
            if (label->wordWrap())
                EXPECT_GE(label->height(), label->heightForWidth(label->width()))
                    << row.name << ": " << text.toStdString();
            else
                EXPECT_GE(label->width(), label->sizeHint().width()) << row.name << ": " << text.toStdString();
            // Applies to both kinds of label, so even one without text must be a full line high.
            EXPECT_GE(label->height(), label->fontMetrics().height()) << row.name << ": " << text.toStdString();
        }
    }
}

// F10 opens the first menu, as the desktop's other programs do.
TEST(AppMenuBar, FTenOpensTheFirstMenu)
{
    QMainWindow window;
    AppMenuBar::install(
        *window.menuBar(), [] {}, std::nullopt);
    window.setCentralWidget(new QWidget);
    window.resize(400, 300);
    window.show();
    window.activateWindow();
    // The key press counts only in an active window. The 30 seconds are an upper limit; the wait
    // ends as soon as the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 30000));
    QMenu *first = window.menuBar()->actions().first()->menu();
    ASSERT_FALSE(first->isVisible());
    QTest::keyClick(&window, Qt::Key_F10);
    EXPECT_TRUE(QTest::qWaitFor([first] { return first->isVisible(); }, 30000));
    // Closes the popup before the window that owns it goes out of scope.
    first->close();
}

// Checks the menu texts in order, the help command, and the mail link built from a support
// address.
TEST(AppMenuBar, CommandsAndSupportMail)
{
    CoordinatorFixture f;
    AppCoordinator &coordinator = f.make();
    // All menus are flattened into one list in display order, with a dash standing for a
    // separator.
    const QStringList withMail{QStringLiteral("About Ondi"), QStringLiteral("Diagnostics…"),
                               QStringLiteral("Ondi Help"),  QStringLiteral("Email Support…"),
                               QStringLiteral("—"),          QStringLiteral("Help & Feedback…")};
    QStringList withoutMail = withMail;
    withoutMail.removeAll(QStringLiteral("Email Support…"));
    const struct
    {
        const char *name;
        std::optional<QString> address;
        QStringList items;
    } rows[] = {
        {"with a support address", QStringLiteral("support@example.com"), withMail},
        {"without one the mail item is left out", std::nullopt, withoutMail},
    };
    for (const auto &row : rows) {
        // A new bar for each row keeps the items of one install from mixing with the next.
        QMenuBar bar;
        AppMenuBar::install(
            bar, [&coordinator] { coordinator.setShowHelpSheet(true); }, row.address);
        QStringList items;
        for (QAction *menu : bar.actions()) {
            for (QAction *action : menu->menu()->actions()) {
                // iconText() is the text as the menu shows it, shortcut marks taken out.
                items << (action->isSeparator() ? QStringLiteral("—") : action->iconText());
                EXPECT_TRUE(action->shortcut().isEmpty()) << qPrintable(action->text());
                // Separators have no text and pass as well. A literal ampersand has to be doubled
                // in the action's text, or it would count as a mnemonic here.
                EXPECT_TRUE(QKeySequence::mnemonic(action->text()).isEmpty()) << qPrintable(action->text());
            }
        }
        EXPECT_EQ(items, row.items) << row.name;

        // The coordinator is shared by both rows, so the flag is cleared first; otherwise the
        // second row would pass on the first row's click.
        coordinator.setShowHelpSheet(false);
        // The help command is found by position, as the last item of the last menu, so an item
        // appended after it would be triggered instead.
        bar.actions().last()->menu()->actions().last()->trigger();
        EXPECT_TRUE(coordinator.showHelpSheet()) << row.name;
    }

    const std::optional<QUrl> mail = SupportLinks::supportMailtoURL(QStringLiteral("support@example.com"));
    ASSERT_TRUE(mail);
    EXPECT_EQ(mail->scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(mail->path(), QStringLiteral("support@example.com"));
    // The query values are percent-encoded in the link, so they are read fully decoded before
    // comparing.
    const QUrlQuery query(*mail);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), QStringLiteral("Ondi support"));
    EXPECT_TRUE(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded).contains(QStringLiteral("App: Ondi")));
    EXPECT_FALSE(SupportLinks::supportMailtoURL(std::nullopt));
}

TEST(AppMenuBar, HelpPageNeedsAWebBase)
{
    ScopedAppConfig none({});
    EXPECT_FALSE(AppMenuBar::helpURL());
    // This scope nests inside the empty one and ends first. The base already ends in a slash, and
    // the expected page address has just one before "help".
    ScopedAppConfig configured({{AppConfig::WebBaseUrl, QStringLiteral("https://web.example/")}});
    EXPECT_EQ(AppMenuBar::helpURL(), QUrl(QStringLiteral("https://web.example/help")));
}

} // namespace
