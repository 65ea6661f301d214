// The account panels over their live services against the stand-in backend.
#include "app/Main/Design/GlyphButton.h"
#include "app/Settings/Panels/CatchupFiltersModel.h"
#include "app/Settings/Panels/CatchupFiltersSettings.h"
#include "app/Settings/Panels/CronJobsSettingsView.h"
#include "app/Settings/Panels/ScheduledHelpersModel.h"
#include "app/Settings/Panels/VaultAddLoginSheet.h"
#include "app/Settings/Panels/VaultFavicon.h"
#include "app/Settings/Panels/VaultPanelModel.h"
#include "app/Settings/Panels/VaultSettingsView.h"
#include "core/Actions/Skills/SkillsBackendClient.h"
#include "core/Services/Async/Async.h"
#include "tests/support/LogCapture.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RecordingAnalytics.h"
#include "tests/support/ScopedAppConfig.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tools/devbackend/CatchupRoutes.h"
#include "tools/devbackend/DevBackend.h"
#include "tools/devbackend/VaultRoutes.h"
#include "ui/ConfirmPrompt.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace quillstead {
namespace {

// Runs the event loop until no detached task is left, and returns false if ten seconds pass first.
// With nothing running it returns at once, so the action under test must already have started its
// work when this is called.
bool settled()
{
    return QTest::qWaitFor([] { return detachedTasksRunning() == 0; }, 10000);
}

// Every text a label of the panel shows.
QStringList texts(const QWidget &root)
{
    // The search goes through the whole widget tree and includes hidden labels, so text sitting on
    // a page that isn't currently shown counts too. Line edits aren't labels and stay out of the
    // result.
    QStringList out;
    for (QLabel *label : root.findChildren<QLabel *>())
        out.append(label->text());
    return out;
}

class AccountPanelsEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes the test body be skipped, while TearDown still runs.
        ASSERT_TRUE(started);
        // Gives no icon address for any site. The cache is shared by the whole process, so
        // TearDown has to put the real address function back.
        VaultFaviconCache::shared().setAddress([](const QString &) { return std::nullopt; });
    }
    void TearDown() override
    {
        // An EXPECT rather than an ASSERT, so the address function is restored even if tasks are
        // still running after the wait.
        EXPECT_TRUE(settled());
        VaultFaviconCache::shared().setAddress(&VaultFaviconCache::iconAddress);
    }

    // Declaration order matters: the backend is built first, then started, and then the config
    // below reads its base URL. Destruction runs in reverse, so the config override goes before
    // the backend does.
    devbackend::DevBackend backend;
    bool started = backend.start();
    test::ScopedAppConfig config{
        {{AppConfig::ChatApiBaseUrl, backend.baseUrl()}, {AppConfig::ContactsApiBaseUrl, backend.baseUrl()}}};
    test::ScopedTokenProvider tokens;
};

TEST_F(AccountPanelsEndToEndTest, TheVaultListsAddsALoginWhosePasswordIsOnlyInItsRequestAndRemovesIt)
{
    // An unusual string, so that finding it in a body, a log line or a label can't be a
    // coincidence.
    const QString marker = QStringLiteral("marker-password-Zq81");
    // Capturing starts before the client exists, so the check at the end covers lines logged from
    // its construction onwards.
    test::LogCapture logs("com.quillstead.app");
    VaultClient client(backend.baseUrl());
    LiveVaultPanelService service(client);
    VaultSettingsView view(service);
    view.resize(600, 560);
    view.show();
    ASSERT_TRUE(settled());
    EXPECT_EQ(view.content(), VaultSettingsView::Content::empty);

    view.showAddSheet();
    VaultAddLoginSheet *sheet = view.addSheet();
    ASSERT_TRUE(sheet);
    // Upper-case scheme, mixed-case host and a path. The row is later looked up as
    // mail.quillstead.test, so what was typed has to end up as the bare lower-case host.
    sheet->siteField()->setText(QStringLiteral("HTTPS://Mail.Quillstead.test/inbox"));
    sheet->usernameField()->setText(QStringLiteral("sam"));
    sheet->passwordField()->setText(marker);
    sheet->saveButton()->click();
    ASSERT_TRUE(settled());
    ASSERT_TRUE(view.row(QStringLiteral("mail.quillstead.test")));
    // Runs pending deleteLater calls now, so a sheet closed that way is gone before addSheet() is
    // read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(view.addSheet());

    // Set before the click because the prompt takes its answer while the removal is being handled.
    ConfirmPrompt::setNextAnswer(true);
    view.removeButton(QStringLiteral("mail.quillstead.test"))->click();
    ASSERT_TRUE(settled());
    EXPECT_FALSE(view.row(QStringLiteral("mail.quillstead.test")));
    EXPECT_EQ(view.content(), VaultSettingsView::Content::empty);

    // Counted rather than just searched for: zero would mean the password never reached the
    // backend, and two that it was sent again, for example by the reload or the removal.
    int carrying = 0;
    for (const auto &request : backend.requests()) {
        if (QString::fromStdString(request.body).contains(marker)) {
            ++carrying;
            EXPECT_EQ(request.method + " " + request.path, "POST /chat/vault");
        }
    }
    EXPECT_EQ(carrying, 1);
    for (const QString &line : logs.messages())
        EXPECT_FALSE(line.contains(marker)) << line.toStdString();
    for (const QString &text : texts(view))
        EXPECT_FALSE(text.contains(marker)) << text.toStdString();
}

TEST_F(AccountPanelsEndToEndTest, APasswordInAListAnswerShowsNowhereAndBadAnswersReadAsTheClientsFailures)
{
    // One answer for each list request, in order. Showing the view takes the first, and the three
    // refreshes below take the 500, the unreadable body and the dropped connection.
    devbackend::scriptVaultRouteAnswers(
        backend, "GET /chat/vault",
        {{200, R"({"sites":[{"site":"x.quillstead.test","username":"u","password":"LEAKED-9k"}]})"},
         {500, "{}"},
         {200, "not json"},
         devbackend::ScriptedAnswer::dropped()});
    VaultClient client(backend.baseUrl());
    LiveVaultPanelService service(client);
    VaultSettingsView view(service);
    view.show();
    ASSERT_TRUE(settled());
    ASSERT_TRUE(view.row(QStringLiteral("x.quillstead.test")));
    for (const QString &text : texts(view))
        EXPECT_FALSE(text.contains(QStringLiteral("LEAKED"))) << text.toStdString();

    // The 500 has its own wording, while the body that isn't JSON and the dropped connection both
    // read as the general load failure.
    for (const QString &expected : {QStringLiteral("The vault had a problem — try again in a moment."),
                                    VaultPanelCopy::loadFailed, VaultPanelCopy::loadFailed}) {
        view.refresh();
        ASSERT_TRUE(settled());
        EXPECT_EQ(view.model().error(), expected);
    }
}

TEST_F(AccountPanelsEndToEndTest, AScheduledHelperTogglesByReload)
{
    CronJobsClient client(backend.baseUrl());
    LiveScheduledHelpersService service(client);
    CronJobsSettingsView view(service);
    view.show();
    ASSERT_TRUE(settled());
    ASSERT_FALSE(view.model().jobs().isEmpty());
    // A copy, since the toggle reloads the model's list and the old enabled value is needed for
    // comparison afterwards.
    const CronJob first = view.model().jobs().first();
    QAbstractButton *toggle = view.switchOf(first.id);
    ASSERT_TRUE(toggle);
    toggle->click();
    ASSERT_TRUE(settled());
    // The switch is looked up again by id because a reload can rebuild the rows, which would leave
    // the earlier pointer dangling.
    EXPECT_EQ(view.switchOf(first.id)->isChecked(), !first.enabled);
    EXPECT_EQ(view.model().jobs().first().enabled, !first.enabled);
}

TEST_F(AccountPanelsEndToEndTest, ACatchupFilterIsRemovedAndReported)
{
    test::ScopedRecordingAnalytics analytics;
    // Seeded before the panel is shown, so the rule is already there for the first listing.
    devbackend::seedCatchupSuppression(backend,
                                       QJsonObject{{"id", "rule-1"},
                                                   {"domain", "news.quillstead.test"},
                                                   {"label", "Newsletters"},
                                                   {"created_at", "2026-03-01T00:00:00Z"}});
    SkillsBackendClient client(backend.baseUrl());
    LiveCatchupFiltersService service(client);
    CatchupFiltersSettings panel(service);
    panel.show();
    ASSERT_TRUE(settled());
    ASSERT_EQ(panel.cards().size(), 1);
    panel.cards().first()->findChild<QPushButton *>(QStringLiteral("catchupFilterRemove"))->click();
    ASSERT_TRUE(settled());
    EXPECT_EQ(panel.shown(), CatchupFiltersSettings::Shown::empty);
    // Asks the backend itself, since an empty panel alone wouldn't prove that the delete arrived
    // with the right id.
    EXPECT_EQ(devbackend::deletedCatchupSuppressions(backend), QStringList{"rule-1"});
    EXPECT_EQ(analytics.sink->named(QStringLiteral("catchup_suppression_deleted")).size(), 1);
}

} // namespace
} // namespace quillstead
