/*
 * Feeds scripted driver signals into UpdateCheckDialog::run() and checks that one message box
 * comes out with the title and text of the expected outcome. run() is given the driver, a callback
 * that starts the check and a callback that receives the box, so the test controls both ends
 * without a real update feed.
 */
#include "app/MenuBar/UpdateCheckDialog.h"
#include "core/Services/Diagnostics/AppVersion.h"
#include "platform/Updates/UpdateDriver.h"

#include <QMessageBox>
#include <gtest/gtest.h>

using namespace quillstead;

namespace {

// Answers each check with what the test scripted.
class AnsweringDriver final : public UpdateDriver
{
public:
    std::function<void()> answer;
    void start() override { }
    void checkForUpdatesInBackground() override { }
    // Runs the script synchronously: the signals fire before this returns, so run() must be
    // listening before it calls its start callback.
    void checkForUpdates() override { answer(); }
};

TEST(UpdateCheckDialog, ShowsTheFirstAnswerToTheUsersCheck)
{
    AnsweringDriver driver;
    const UpdateRelease release{QStringLiteral("0.5.0"), QStringLiteral("60"),
                                QUrl(QStringLiteral("https://dl.example/ondi?v=0.5.0&a=<b>"))};
    struct Row
    {
        const char *name;
        std::function<void()> answer;
        UpdateCheckDialog::Outcome outcome;
    };
    const Row rows[] = {
        {"a newer release links its download, escaped",
         [&] {
             Q_EMIT driver.noUpdateFound(false); // a quiet check's answer is not this check's
             Q_EMIT driver.updateFound(release, true);
         },
         UpdateCheckDialog::updateFound(release)},
        {"up to date", [&] { Q_EMIT driver.noUpdateFound(true); },
         UpdateCheckDialog::noUpdate(AppVersion::shortVersion())},
        {"a failure names itself", [&] { Q_EMIT driver.checkFailed(QStringLiteral("feed <down>"), true); },
         UpdateCheckDialog::failed(QStringLiteral("feed <down>"))},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        driver.answer = row.answer;
        QList<QMessageBox *> boxes;
        UpdateCheckDialog::run(
            driver, [&] { driver.checkForUpdates(); }, nullptr, [&](QMessageBox *box) { boxes << box; });
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0]->windowTitle(), row.outcome.title);
        EXPECT_EQ(boxes[0]->text(), row.outcome.text);
        // A later answer belongs to no dialog of this check.
        Q_EMIT driver.noUpdateFound(true);
        EXPECT_EQ(boxes.size(), 1);
        delete boxes[0];
    }
    // The rows take their expected text from the same builders, so escaping is checked here
    // against literal text: in the link, & becomes &amp; while < and > become %3C and %3E. The
    // failure text is escaped as plain HTML instead.
    EXPECT_TRUE(UpdateCheckDialog::updateFound(release).text.contains(
        QStringLiteral("href=\"https://dl.example/ondi?v=0.5.0&amp;a=%3Cb%3E\"")));
    EXPECT_TRUE(UpdateCheckDialog::failed(QStringLiteral("<x>")).text.endsWith(QStringLiteral("&lt;x&gt;")));
}

} // namespace
