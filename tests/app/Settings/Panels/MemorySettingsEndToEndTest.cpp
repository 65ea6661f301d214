#include "app/Services/Account/UserSettingsStore.h"
#include "app/Settings/Panels/LearnedFactRow.h"
#include "app/Settings/Panels/LearnedTermsSection.h"
#include "app/Settings/Panels/MemoryGatherSection.h"
#include "app/Settings/Panels/MemorySettingsPanel.h"
#include "core/Services/Config/AppConfig.h"
#include "core/Services/Config/NotificationHub.h"
#include "core/Services/Memory/ContextGather.h"
#include "core/Services/Memory/LearnedMemoryClient.h"
#include "core/Services/Memory/LearnedMemoryDigest.h"
#include "core/Services/Memory/LearnedMemoryRules.h"
#include "tests/support/ManualClock.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScopedAppConfig.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WaitForTask.h"
#include "tools/devbackend/AccountRoutes.h"
#include "tools/devbackend/DevBackend.h"
#include "tools/devbackend/MemoryRoutes.h"
#include "ui/ConfirmPrompt.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace quillstead {
namespace {

using devbackend::MemoryCue;

// The memory tab against the stand-in backend, through the live clients, the digest and the
// settings store.
class MemorySettingsEndToEndTest : public ::testing::Test
{
protected:
    // The order matters: the backend's base URL is read after start and must be in the
    // configuration before any client call is made. The three optionals exist because their values
    // cannot be built until this body runs.
    MemorySettingsEndToEndTest()
    {
        backend.start();
        config.emplace(QHash<QString, QString>{{AppConfig::ContactsApiBaseUrl, backend.baseUrl()}});
        store.emplace(temp.store());
        digest.emplace([] { return LearnedMemoryClient::summary(QStringLiteral("digest")); }, clock.clock);
    }

    // Refreshes the digest first, so that it has a summary whose new count the tests can compare.
    // Each call builds a new panel and drops the previous one, while the backend and the stores
    // keep their state. It returns once loading has ended, which includes a failed load, so
    // callers check the phase themselves.
    MemorySettingsPanel &open()
    {
        test::waitForTask(digest->refresh(true));
        panel = std::make_unique<MemorySettingsPanel>(MemoryViewSource::digest,
                                                      MemorySettingsModel::Calls::live(*digest, *store), nullptr);
        panel->resize(612, 560);
        panel->show();
        waitUntil([this] { return panel->model().phase() != MemorySettingsModel::Phase::loading; });
        return *panel;
    }
    // Spins the event loop until done returns true, for at most five seconds. A timeout is an
    // EXPECT failure, so the test goes on, and later failures may only be its consequence.
    template <typename Done>
    static void waitUntil(Done done)
    {
        EXPECT_TRUE(QTest::qWaitFor(done, 5000));
    }
    bool busy() { return panel->model().isBusy(); }
    std::vector<std::string> targets() { return devbackend::memoryTargets(backend); }

    // Destruction runs from the bottom up: the panel goes first, then the digest and the store its
    // calls were made from, and the backend after all of them.
    test::ScopedTempDefaults temp;
    test::ScopedTokenProvider tokens;
    test::ScopedManualClock clock;
    devbackend::DevBackend backend;
    std::optional<test::ScopedAppConfig> config;
    std::optional<UserSettingsStore> store;
    std::optional<LearnedMemoryDigest> digest;
    std::unique_ptr<MemorySettingsPanel> panel;
};

TEST_F(MemorySettingsEndToEndTest, LoadsMarksSeenEditsDeletesAndRemovesATerm)
{
    open();
    ASSERT_EQ(panel->model().phase(), MemorySettingsModel::Phase::loaded);
    waitUntil([this] { return digest->summary()->newSinceSeen == 0; }); // the digest row goes
    EXPECT_EQ(panel->factRows().size(), 2);
    EXPECT_EQ(panel->termRows().size(), 1);
    // The stand-in's worded fact names a category the grouping knows, so a development run shows it under
    // its title and not under "Other".
    const LearnedFact &worded = panel->model().memory().facts.at(0);
    EXPECT_EQ(FactCategories::of(worded), FactCategory::preferences) << worded.cat.toStdString();

    LearnedFactRow *row = panel->factRow(QStringLiteral("f1"));
    QTest::mouseClick(row->editButton(), Qt::LeftButton);
    row->editor()->setPlainText(QStringLiteral("Prefers early mornings"));
    QTest::mouseClick(row->saveButton(), Qt::LeftButton);
    // Waiting for idle works because a save marks the model busy before the click returns;
    // otherwise this wait could end before the request was made.
    waitUntil([this] { return !busy(); });
    // The row is looked up again, so the check does not depend on the old widget having survived
    // the save.
    EXPECT_EQ(panel->factRow(QStringLiteral("f1"))->textLabel()->text(), QStringLiteral("Prefers early mornings"));

    // The answer has to be in place before the click, since the click is what raises the prompt.
    ConfirmPrompt::setNextAnswer(true);
    QTest::mouseClick(panel->factRow(QStringLiteral("f2"))->deleteButton(), Qt::LeftButton);
    waitUntil([this] { return panel->factRows().size() == 1 && !busy(); });
    EXPECT_EQ(panel->model().errorText(), std::nullopt);

    devbackend::cueMemoryAnswer(backend, "DELETE /v1/user/memory/terms", MemoryCue::notFound);
    QTest::mouseClick(panel->termRows()[0]->removeButton(), Qt::LeftButton);
    // The term was answered with not found, and the row still has to go.
    waitUntil([this] { return panel->termRows().isEmpty() && !busy(); });
    EXPECT_EQ(panel->model().errorText(), std::nullopt); // already removed counts as removed

    // These two requests leave little trace in the panel, so the backend's own record is checked.
    // Their order is not.
    const std::vector<std::string> sent = targets();
    EXPECT_NE(std::find(sent.begin(), sent.end(), "/v1/user/memory/seen"), sent.end());
    EXPECT_NE(std::find(sent.begin(), sent.end(), "/v1/user/memory/facts/f2"), sent.end());
}

TEST_F(MemorySettingsEndToEndTest, FailuresShowTheirLines)
{
    const struct
    {
        const char *name;
        MemoryCue cue;
    } loads[]
        = {{"500", MemoryCue::serverError}, {"undecodable", MemoryCue::undecodable}, {"dropped", MemoryCue::dropped}};
    for (const auto &row : loads) {
        // The cue is set before open, as the load starts there. Each round cues its own failure
        // and opens a new panel.
        devbackend::cueMemoryAnswer(backend, "GET /v1/user/memory", row.cue);
        open();
        EXPECT_EQ(panel->model().phase(), MemorySettingsModel::Phase::failed) << row.name;
    }

    devbackend::cueMemoryAnswer(backend, "POST /v1/user/memory/seen", MemoryCue::serverError);
    open();
    // A loaded phase does not mean that the later steps of the load are over, so the consent is
    // awaited before the digest's count is read.
    waitUntil([this] { return panel->model().gatherEnabled().has_value(); });
    // A refused seen mark leaves the digest's count.
    EXPECT_EQ(digest->summary()->newSinceSeen, panel->model().memory().newCount());

    devbackend::cueMemoryAnswer(backend, "PATCH /v1/user/memory/facts/{id}", MemoryCue::notFound);
    // Not found is treated differently by action: an edit drops the row and tells the user that it
    // was already removed, whereas a term's removal above ends without an error.
    LearnedFactRow *row = panel->factRow(QStringLiteral("f2"));
    QTest::mouseClick(row->editButton(), Qt::LeftButton);
    row->editor()->setPlainText(QStringLiteral("Something"));
    QTest::mouseClick(row->saveButton(), Qt::LeftButton);
    waitUntil([this] { return !busy(); });
    EXPECT_EQ(panel->model().errorText(), MemorySettingsModel::alreadyRemovedText);
    EXPECT_EQ(panel->factRow(QStringLiteral("f2")), nullptr);

    // A cut reply after the headers reads as done for a call without a body; a refusal is a failure.
    devbackend::cueMemoryAnswer(backend, "DELETE /v1/user/memory/facts/{id}", MemoryCue::serverError);
    // The refusal has to come from the backend and not from the prompt, so the prompt is answered
    // with yes.
    ConfirmPrompt::setNextAnswer(true);
    QTest::mouseClick(panel->factRow(QStringLiteral("f1"))->deleteButton(), Qt::LeftButton);
    waitUntil([this] { return panel->model().errorText() == MemorySettingsModel::deleteFailedText; });
    LearnedFactRow *kept = panel->factRow(QStringLiteral("f1"));
    ASSERT_NE(kept, nullptr);
    // Said at the row that failed, not at the top of a long list.
    EXPECT_FALSE(kept->failureLabel()->isHidden());
    EXPECT_EQ(kept->failureLabel()->text(), MemorySettingsModel::deleteFailedText);
    EXPECT_TRUE(panel->errorLabel()->isHidden());
    ASSERT_TRUE(kept->deleteButton()->isEnabled()) << "its Delete is the way on";

    // The next try that succeeds takes the row and its failure away.
    ConfirmPrompt::setNextAnswer(true);
    QTest::mouseClick(kept->deleteButton(), Qt::LeftButton);
    waitUntil([this] { return panel->factRow(QStringLiteral("f1")) == nullptr && !busy(); });
    EXPECT_EQ(panel->model().errorText(), std::nullopt);
}

TEST_F(MemorySettingsEndToEndTest, TogglesReadingAndPostsReadNow)
{
    open();
    MemoryGatherSection *gather = panel->gatherSection();
    waitUntil([this] { return panel->model().gatherEnabled().has_value(); });
    ASSERT_TRUE(gather->toggle()->isChecked());
    // A spy records signals from its creation on, so it must exist before the click. The post
    // happens within the click, which is why the size is checked without a wait.
    QSignalSpy posted(&NotificationHub::shared(), &NotificationHub::posted);
    QTest::mouseClick(gather->readNowButton(), Qt::LeftButton);
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted[0][0].toString(), ContextGatherKeys::readNowNotification);

    QSignalSpy changes(&panel->model(), &MemorySettingsModel::gatherChanged);
    QTest::mouseClick(gather->toggle(), Qt::LeftButton);
    // Checked without waiting: the button goes as soon as the switch is turned off, before the
    // write is answered.
    EXPECT_FALSE(gather->readNowButton()->isVisible());
    waitUntil([&changes] { return changes.size() == 2; }); // the change, then its write's end
    // Cued only after the first write has ended, or that write could take the 500 and the wrong
    // change would be refused.
    devbackend::failUserSettingsPosts(backend, {500});
    QTest::mouseClick(gather->toggle(), Qt::LeftButton);
    waitUntil([gather] { return !gather->errorLabel()->isHidden(); });
    // The first click stored off, and the second asked for on and got the 500, so the switch must
    // fall back from on to off.
    EXPECT_FALSE(gather->toggle()->isChecked()); // back to the value the server kept
    EXPECT_EQ(gather->errorLabel()->text(), MemorySettingsModel::consentFailedText);
}

} // namespace
} // namespace quillstead
