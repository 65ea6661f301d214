/*
 * Drives the logins panel, its add sheet and its activity list against a fake service that records
 * each request by name, so the tests check both what is shown and what was asked for. A test
 * scripts the fake first: a queued failure spoils one request, and a held gate keeps requests
 * pending while the in-between look is read. Requests run as detached tasks, so settled() has to
 * come between an action and the checks on its result. The activity list is tested last, without a
 * service, against a fixed current time.
 */
#include "app/Settings/Panels/VaultSettingsView.h"
#include "app/Main/Design/GlyphButton.h"
#include "app/Settings/Panels/VaultActivityList.h"
#include "app/Settings/Panels/VaultAddLoginSheet.h"
#include "app/Settings/Panels/VaultFavicon.h"
#include "core/Services/Async/Async.h"
#include "tests/support/DrawnColours.h"
#include "tests/support/FakeAccountPanelServices.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RowGaps.h"
#include "ui/ConfirmPrompt.h"
#include "ui/DesignTokens.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace quillstead {
namespace {

using test::FakeVaultService;

// The username is the same for all test sites, so only the name tells rows apart.
VaultSite site(const char *name, std::optional<QDateTime> updated = std::nullopt)
{
    return VaultSite{QString::fromLatin1(name), QStringLiteral("sam@example.com"), std::move(updated)};
}

// Site and last argument are fixed, so tests tell entries apart by action, source, outcome and
// time. Without a time the entry has no age to show.
VaultAuditEntry entry(const char *action, const char *source, const char *outcome, std::optional<QDateTime> at)
{
    return VaultAuditEntry::make(QStringLiteral("bank.example.com"), QString::fromLatin1(action),
                                 QString::fromLatin1(source), QString::fromLatin1(outcome), at, QStringLiteral("t"));
}

// Keeps the event loop turning until no detached task is left. False means that some were still
// running after five seconds, so callers must check the result before they read any state.
bool settled()
{
    return QTest::qWaitFor([] { return detachedTasksRunning() == 0; }, 5000);
}

// Visibility is asked relative to root, so a label counts when neither it nor a parent below root
// is hidden, whether or not root itself is on screen. An empty result therefore means hidden or
// absent; a visible label without text would add an empty string.
QStringList shownTexts(const QWidget &root, const QString &objectName)
{
    QStringList texts;
    for (QLabel *label : root.findChildren<QLabel *>(objectName))
        if (label->isVisibleTo(&root))
            texts.append(label->text());
    return texts;
}

class VaultSettingsViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // No favicon leaves the machine: every site reads as one without an icon.
        VaultFaviconCache::shared().setAddress([](const QString &) { return std::nullopt; });
    }
    void TearDown() override
    {
        // Tasks must end before the address function is put back, or a late icon lookup could use
        // the real address. It also keeps them from outliving the fixture's service. The cache is
        // shared by the whole process, so leaving the stub in place would reach into other tests.
        EXPECT_TRUE(settled());
        VaultFaviconCache::shared().setAddress(&VaultFaviconCache::iconAddress);
    }

    // Returns the panel after its first load has finished. Script the service before calling this;
    // afterwards service.calls already holds "list" and "audit", so tests that look at later
    // requests clear it first.
    std::unique_ptr<VaultSettingsView> shownView()
    {
        auto view = std::make_unique<VaultSettingsView>(service);
        view->resize(600, 560);
        view->show();
        EXPECT_TRUE(settled());
        return view;
    }

    // Belongs to the fixture rather than the test body, so it outlives the view that sends
    // requests to it.
    FakeVaultService service;
};

// Walks one panel through its content states in sequence; each step starts from what the previous
// one left in the model, so the order of the blocks matters.
TEST_F(VaultSettingsViewTest, LoadsOnceWhenShownAndPicksTheContentFromErrorLoadingAndSites)
{
    service.sites = {site("bank.example.com"), site("mail.example.com")};
    service.entries = {entry("fill", "agent", "ok", std::nullopt)};
    auto view = shownView();
    EXPECT_EQ(service.calls, (QStringList{"list", "audit"}));
    EXPECT_EQ(view->content(), VaultSettingsView::Content::list);
    EXPECT_TRUE(view->row(QStringLiteral("bank.example.com")));
    EXPECT_TRUE(view->findChild<QWidget *>(QStringLiteral("vaultAdd"))->isVisibleTo(view.get()));
    EXPECT_GT(test::shareDrawnIn(*view->findChild<QWidget *>(QStringLiteral("vaultAdd")), AppColor::accent()), 0.5)
        << "the one primary colour, as the sheet's Save login";
    view->hide();
    view->show();
    EXPECT_EQ(service.calls.size(), 2) << "a second appearance does not load again";

    // The logins fail: the error hides rows and activity, and what was loaded stays behind it.
    service.lists.push_back(test::failure(VaultClient::ClientError::badResponse(503)));
    // The queued 503 is used up by this one list request. That is why the next failure is queued
    // anew, and why the last refresh, with nothing queued, succeeds.
    view->refresh();
    ASSERT_TRUE(settled());
    EXPECT_EQ(view->content(), VaultSettingsView::Content::error);
    EXPECT_EQ(shownTexts(*view, QStringLiteral("vaultErrorText")),
              QStringList{"The vault isn't available right now — try again in a moment."});
    // The error only covers the content: the model still holds the two sites and the one entry
    // from the first load.
    EXPECT_EQ(view->model().sites().size(), 2);
    EXPECT_EQ(view->model().auditEntries().size(), 1);

    // Any other failure has the panel's own words.
    service.lists.push_back(test::failure(std::runtime_error("undecodable")));
    view->refresh();
    ASSERT_TRUE(settled());
    EXPECT_EQ(view->model().error(), VaultPanelCopy::loadFailed);

    // Loading with nothing loaded yet is the (empty) list, never the empty state.
    service.sites.clear();
    // With the gate held, refresh() returns while its request is still pending, so the checks
    // below see the loading state. The earlier error no longer decides the content, and the
    // spinner stands in for the refresh button.
    service.gate.holding = true;
    view->refresh();
    EXPECT_EQ(view->content(), VaultSettingsView::Content::list);
    EXPECT_TRUE(view->findChild<QWidget *>(QStringLiteral("vaultSpinner"))->isVisibleTo(view.get()));
    EXPECT_FALSE(view->findChild<QWidget *>(QStringLiteral("vaultRefresh"))->isVisibleTo(view.get()));
    service.gate.open();
    ASSERT_TRUE(settled());
    // Only the finished answer with no sites brings the empty state. The usual add button is
    // hidden there; the empty state has its own, vaultAddFirst.
    EXPECT_EQ(view->content(), VaultSettingsView::Content::empty);
    EXPECT_FALSE(view->findChild<QWidget *>(QStringLiteral("vaultAdd"))->isVisibleTo(view.get()));
}

// Under each login a hairline: the design's faint tint over the panel, never a solid dark line.
TEST_F(VaultSettingsViewTest, RowsAreDividedByAHairline)
{
    service.sites = {site("bank.example.com"), site("mail.example.com")};
    auto view = shownView();
    QCoreApplication::processEvents(); // the rows' dividers show once the event loop turns
    QWidget *bank = view->row(QStringLiteral("bank.example.com"));
    QWidget *mail = view->row(QStringLiteral("mail.example.com"));
    ASSERT_TRUE(bank && mail);
    // The helper returns the rows that lack a line, so an empty list is the pass.
    EXPECT_EQ(test::rowsWithoutAHairlineUnder(*view, {bank, mail}), QStringList());
}

// Logins and activity load separately, and only a failure of the logins is shown as an error.
TEST_F(VaultSettingsViewTest, AFailedActivityLoadKeepsTheEarlierEntriesSilently)
{
    service.sites = {site("bank.example.com")};
    service.entries = {entry("fill", "agent", "ok", std::nullopt)};
    auto view = shownView();
    // The extra site proves that the refresh took effect: sites go from one to two while the
    // activity keeps its old single entry.
    service.sites.append(site("mail.example.com"));
    service.audits.push_back(test::failure(VaultClient::ClientError::badResponse(500)));
    view->refresh();
    ASSERT_TRUE(settled());
    EXPECT_EQ(view->model().sites().size(), 2);
    EXPECT_EQ(view->model().auditEntries().size(), 1);
    EXPECT_EQ(view->model().error(), std::nullopt);
}

TEST_F(VaultSettingsViewTest, RemovalConfirmsNamingTheSiteDimsItsRowAndDropsItWithoutAReload)
{
    service.sites = {site("bank.example.com"), site("mail.example.com")};
    auto view = shownView();
    service.calls.clear();

    // The answer has to be set before the click, because the prompt is asked and answered within
    // click(); lastQuestion() is read straight after it.
    ConfirmPrompt::setNextAnswer(false);
    view->removeButton(QStringLiteral("bank.example.com"))->click();
    const std::optional<ConfirmPrompt::Question> asked = ConfirmPrompt::lastQuestion();
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->message, QStringLiteral("Remove this login?"));
    EXPECT_EQ(asked->confirmText, QStringLiteral("Remove bank.example.com"));
    EXPECT_EQ(asked->informativeText,
              QStringLiteral("Ondi won't be able to sign in to bank.example.com anymore. This can't be undone \u2014 "
                             "the password isn't kept anywhere else."));
    EXPECT_TRUE(asked->destructive);
    EXPECT_TRUE(service.calls.isEmpty()) << "cancelled";

    // Holding the removal keeps the row in its pending state long enough to look at it.
    service.gate.holding = true;
    ConfirmPrompt::setNextAnswer(true);
    view->removeButton(QStringLiteral("bank.example.com"))->click();
    QWidget *pending = view->row(QStringLiteral("bank.example.com"));
    // Half opacity marks the pending row. Its own button is disabled against a second removal,
    // while other rows stay usable.
    EXPECT_DOUBLE_EQ(static_cast<QGraphicsOpacityEffect *>(pending->graphicsEffect())->opacity(), 0.5);
    EXPECT_FALSE(view->removeButton(QStringLiteral("bank.example.com"))->isEnabled());
    EXPECT_TRUE(view->removeButton(QStringLiteral("mail.example.com"))->isEnabled());
    service.gate.open();
    ASSERT_TRUE(settled());
    // Exactly one request, with no "list" or "audit" after it, shows that the panel dropped the
    // row itself.
    EXPECT_EQ(service.calls, QStringList{"remove bank.example.com"});
    EXPECT_FALSE(view->row(QStringLiteral("bank.example.com")));
    EXPECT_EQ(view->model().pendingSite(), std::nullopt);
}

TEST_F(VaultSettingsViewTest, AFailedRemovalReloadsAndKeepsItsTextAboveTheList)
{
    service.sites = {site("bank.example.com")};
    auto view = shownView();
    service.calls.clear();
    service.removals.push_back(test::failure(VaultClient::ClientError::badResponse(500)));
    ConfirmPrompt::setNextAnswer(true);
    view->removeButton(QStringLiteral("bank.example.com"))->click();
    ASSERT_TRUE(settled());
    // Unlike a successful removal, a failed one is followed by a full reload, so the list again
    // shows what the service holds.
    EXPECT_EQ(service.calls, (QStringList{"remove bank.example.com", "list", "audit"}));
    EXPECT_EQ(view->content(), VaultSettingsView::Content::list);
    EXPECT_EQ(
        shownTexts(*view, QStringLiteral("vaultRemovalError")),
        QStringList{"Couldn't remove the login for bank.example.com. The vault had a problem — try again in a moment."})
        << "what failed, then why";
    // The fake still has the site after the failed removal, so the row is back and can be tried
    // again.
    EXPECT_TRUE(view->row(QStringLiteral("bank.example.com")));
    EXPECT_TRUE(view->removeButton(QStringLiteral("bank.example.com"))->isEnabled());

    // The next refresh starts clean.
    view->refresh();
    ASSERT_TRUE(settled());
    EXPECT_TRUE(shownTexts(*view, QStringLiteral("vaultRemovalError")).isEmpty());
}

TEST_F(VaultSettingsViewTest, TheAddSheetSavesThroughThePanelWhichReloadsOnlyOnSuccess)
{
    // No sites are scripted, so the panel opens in the empty state and the sheet is reached
    // through its first-login button.
    auto view = shownView();
    EXPECT_GT(test::shareDrawnIn(*view->findChild<QWidget *>(QStringLiteral("vaultAddFirst")), AppColor::accent()),
              0.5);
    view->findChild<QAbstractButton *>(QStringLiteral("vaultAddFirst"))->click();
    VaultAddLoginSheet *sheet = view->addSheet();
    ASSERT_TRUE(sheet);
    service.calls.clear();

    sheet->siteField()->setText(QStringLiteral("https://Shop.Example.com/login"));
    sheet->usernameField()->setText(QStringLiteral("  sam  "));
    sheet->passwordField()->setText(QStringLiteral("marker-pw"));
    service.saves.push_back(test::failure(VaultClient::ClientError::badResponse(422)));
    sheet->saveButton()->click();
    ASSERT_TRUE(settled());
    EXPECT_EQ(service.calls, QStringList{"save shop.example.com"}) << "a failed save reloads nothing";
    EXPECT_EQ(
        sheet->errorLine()->text(),
        QStringLiteral("Couldn't save the login for shop.example.com. The vault didn't accept the request — check "
                       "the details and try again."));
    EXPECT_TRUE(sheet->isVisible());
    // The sheet keeps the typed password after a failure, so a retry needs no retyping.
    EXPECT_EQ(sheet->passwordField()->text(), QStringLiteral("marker-pw"));

    // Nothing is queued for this second save, so it succeeds and the reload follows.
    sheet->saveButton()->click();
    ASSERT_TRUE(settled());
    EXPECT_EQ(service.calls, (QStringList{"save shop.example.com", "save shop.example.com", "list", "audit"}));
    // The fake records the refused attempt as well, so the accepted one is at index 1.
    ASSERT_EQ(service.saved.size(), 2);
    EXPECT_EQ(service.saved[1].username, QStringLiteral("sam"));
    // A code secret that was never entered is saved as absent, not as an empty string.
    EXPECT_EQ(service.saved[1].totpSecret, std::nullopt);
    EXPECT_TRUE(view->row(QStringLiteral("shop.example.com")));
    // Carries out pending deleteLater() calls now, so that addSheet() is not asked while a closed
    // sheet still awaits deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(view->addSheet()) << "closed and gone";
    // The secret is nowhere in the panel.
    for (QLabel *label : view->findChildren<QLabel *>())
        EXPECT_FALSE(label->text().contains(QStringLiteral("marker-pw"))) << label->objectName().toStdString();
}

TEST(VaultActivityListTest, HeaderCountEmptyLineAndRows)
{
    // A fixed time makes the ages repeatable: an entry 3 * 3600 seconds earlier reads "3 hr. ago".
    const QDateTime now(QDate(2026, 3, 4), QTime(12, 0), Qt::UTC);
    VaultActivityList list;
    list.show();
    list.setEntries({}, now);
    EXPECT_FALSE(list.countLabel()->isVisibleTo(&list)) << "no number without entries";
    // The list starts collapsed, so this click opens it and brings the empty line into view.
    list.header()->click();
    EXPECT_TRUE(list.emptyLine()->isVisibleTo(&list));
    EXPECT_EQ(list.emptyLine()->text(),
              QStringLiteral("No activity yet \u2014 every sign-in, save, and removal will show up here."));

    // Collapsed again, because the count is shown only in that state.
    list.setExpanded(false);
    list.setEntries(
        {entry("fill", "agent", "failed", now.addSecs(-3 * 3600)), entry("rotate", "user", "ok", std::nullopt)}, now);
    EXPECT_TRUE(list.countLabel()->isVisibleTo(&list));
    EXPECT_EQ(list.countLabel()->text(), QStringLiteral("2"));
    list.setExpanded(true);
    EXPECT_FALSE(list.countLabel()->isVisibleTo(&list)) << "expanded never shows the number";

    const QList<QWidget *> rows = list.rows()->findChildren<QWidget *>(QStringLiteral("vaultAuditRow"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]->findChild<QLabel *>(QStringLiteral("vaultAuditLine"))->text(),
              QStringLiteral("Ondi signed in to bank.example.com"));
    const auto *failed = rows[0]->findChild<QLabel *>(QStringLiteral("vaultAuditFailed"));
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->text(), QStringLiteral("Failed"));
    EXPECT_EQ(failed->font().family(), AppFont::geist(12).family()) << "in the error style, not monospace";
    EXPECT_EQ(rows[0]->findChild<QLabel *>(QStringLiteral("vaultAuditTime"))->text(), QStringLiteral("3 hr. ago"));
    // An action without a sentence of its own falls back to its parts, who, action and site,
    // joined by dots. "fill" by the agent has a sentence, "rotate" does not.
    EXPECT_EQ(rows[1]->findChild<QLabel *>(QStringLiteral("vaultAuditLine"))->text(),
              QStringLiteral("You \u00b7 rotate \u00b7 bank.example.com"));
    // For an "ok" outcome and a missing time the labels are not created at all, rather than
    // created and hidden.
    EXPECT_FALSE(rows[1]->findChild<QLabel *>(QStringLiteral("vaultAuditFailed")));
    EXPECT_FALSE(rows[1]->findChild<QLabel *>(QStringLiteral("vaultAuditTime")));
}

} // namespace
} // namespace quillstead
