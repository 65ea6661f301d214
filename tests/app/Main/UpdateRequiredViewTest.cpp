/*
 * Drives the update screen as a person would, by real mouse clicks and by measuring the laid-out
 * widgets. The fixture puts a real update service over an in-memory driver, and
 * bindUpdateRequiredView joins that service, an optional download page and an opener callback to
 * the view. A click on the update button is seen as a count in the driver, while a download
 * request ends as a URL in the fixture's list. Geometry is read after the view has been resized
 * and shown, since the layout has placed nothing before that.
 */
#include "app/Main/UpdateRequiredView.h"
#include "ui/ActivitySpinner.h"

#include "app/Services/Updates/ClientUpdateGate.h"
#include "app/Services/Updates/UpdateService.h"
#include "tests/support/AccessibleNameAudit.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace quillstead {
namespace {

class UpdateRequiredViewTest : public ::testing::Test
{
protected:
    // The driver and the wake monitor are declared above the service because members are built in
    // declaration order and destroyed in reverse: the service takes both in its constructor.
    InMemoryUpdateDriver driver;
    InMemorySleepWakeMonitor wake;
    UpdateService service{driver, wake};
    UpdateRequiredView view{true};
    QList<QUrl> opened;
};

TEST_F(UpdateRequiredViewTest, ButtonsAskForACheckAndOpenTheDownloadPage)
{
    const QUrl page(QStringLiteral("https://example.com/download"));
    bindUpdateRequiredView(view, service, page, [this](const QUrl &url) { opened << url; });
    view.resize(800, 600);
    view.show();

    // Compared as a difference, so a check already made while binding or showing the view does not
    // upset the result.
    const int checks = driver.userChecks;
    QTest::mouseClick(view.updateNowButton(), Qt::LeftButton);
    EXPECT_EQ(driver.userChecks, checks + 1);
    EXPECT_TRUE(opened.isEmpty());

    QTest::mouseClick(view.downloadButton(), Qt::LeftButton);
    EXPECT_EQ(opened, QList<QUrl>{page});
    EXPECT_TRUE(view.isVisible());
    EXPECT_TRUE(test::everyInteractiveWidgetIsNamed(&view));
}

// Without a download page the screen offers "Update now" alone and does not tell the person to download.
TEST_F(UpdateRequiredViewTest, WithoutADownloadPageOnlyUpdateNowIsOffered)
{
    const struct
    {
        const char *name;
        bool offersDownload;
        QString explanation;
    } rows[] = {
        {"with a download page", true,
         QStringLiteral("This version of Ondi is out of date and can't carry on. Update now looks for the latest "
                        "version, or download it yourself.")},
        {"without one", false,
         QStringLiteral("This version of Ondi is out of date and can't carry on. Update now looks for the latest "
                        "version.")},
    };
    // Both rows share the fixture's service and its list of opened URLs, so the list is judged
    // once, after the loop.
    for (const auto &row : rows) {
        UpdateRequiredView shown(row.offersDownload);
        bindUpdateRequiredView(shown, service,
                               row.offersDownload ? std::optional(QUrl(QStringLiteral("https://example.com/download")))
                                                  : std::nullopt,
                               [this](const QUrl &url) { opened << url; });
        shown.resize(800, 600);
        shown.show();
        // Lets pending layout work finish before positions are read.
        QApplication::processEvents();
        EXPECT_EQ(shown.findChild<QLabel *>(QStringLiteral("updateExplanation"))->text(), row.explanation) << row.name;
        EXPECT_EQ(shown.downloadButton() != nullptr, row.offersDownload) << row.name;
        EXPECT_EQ(shown.findChild<QPushButton *>(QStringLiteral("downloadButton")) != nullptr, row.offersDownload)
            << row.name;
        EXPECT_TRUE(shown.updateNowButton()->isVisible()) << row.name;
        // The buttons' row, one button or two, stays centred.
        const int right = shown.downloadButton() ? shown.downloadButton()->geometry().right()
                                                 : shown.updateNowButton()->geometry().right();
        // The middle of the row is the mean of its outer edges; with one button both edges belong
        // to that button. Dividing by 2.0 keeps the half pixel, and 2 pixels of slack absorb
        // rounding.
        EXPECT_NEAR((shown.updateNowButton()->geometry().left() + right) / 2.0, shown.width() / 2.0, 2) << row.name;
        // Emitted directly because the second row has no button to click. Without a page the
        // request must reach no opener, so two emits leave one URL.
        Q_EMIT shown.downloadRequested();
    }
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://example.com/download"))})
        << "only the screen with a page opens one";
}

TEST_F(UpdateRequiredViewTest, CentredStackWithTheTextAtMost380Wide)
{
    view.resize(1000, 700);
    view.show();
    QApplication::processEvents();
    const auto *title = view.findChild<QLabel *>(QStringLiteral("updateTitle"));
    const auto *text = view.findChild<QLabel *>(QStringLiteral("updateExplanation"));
    ASSERT_TRUE(title && text);
    // Nothing is updating until the person asks: no title or busy mark says otherwise.
    EXPECT_EQ(title->text(), QStringLiteral("Ondi needs an update"));
    EXPECT_EQ(view.findChild<ActivitySpinner *>(), nullptr);
    EXPECT_EQ(text->width(), 380) << "a window with room gives the text its whole width, not a narrow column";
    EXPECT_GT(text->height(), text->fontMetrics().height()); // wraps over lines
    for (const QWidget *part : {static_cast<const QWidget *>(title), static_cast<const QWidget *>(text)})
        EXPECT_NEAR(part->geometry().center().x(), view.width() / 2, 2);
    // Two buttons side by side, 12 apart, under the text.
    const QRect now = view.updateNowButton()->geometry();
    const QRect download = view.downloadButton()->geometry();
    // QRect::right() is the last pixel inside the rectangle, left + width - 1, hence the extra 1.
    // With now ending at pixel 399 and download starting at 412, the gap is 412 - 399 - 1 = 12.
    EXPECT_EQ(download.left() - now.right() - 1, 12);
    EXPECT_GT(now.top(), text->geometry().bottom());
    // The stack's 16 between its parts: the text's box is as tall as its lines, with no gap around them.
    EXPECT_EQ(text->height(), text->heightForWidth(text->width()));
    // bottom() is likewise the last row inside, so the same 1 comes off the vertical gaps.
    EXPECT_EQ(text->geometry().top() - title->geometry().bottom() - 1, 16);
    EXPECT_EQ(now.top() - text->geometry().bottom() - 1, 16);
    EXPECT_NEAR((now.left() + download.right()) / 2.0, view.width() / 2.0, 2);
}

} // namespace
} // namespace quillstead
