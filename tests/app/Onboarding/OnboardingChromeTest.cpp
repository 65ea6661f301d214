#include "app/Onboarding/OnboardingChrome.h"
#include "app/Onboarding/OnboardingScaffold.h"

#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "app/Main/Design/AppScrollView.h"
#include "tests/support/CutTexts.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

const QString support = QStringLiteral("support@example.com");

void showAt(QWidget &widget, QSize size)
{
    widget.resize(size);
    widget.show();
    QApplication::processEvents();
}

} // namespace

TEST(OnbWindow, TheProgressFillIsStepOverTotalOfTheWidth)
{
    struct Row
    {
        int step;
        int total;
        qreal fill;
    };
    const std::vector<Row> rows{{0, 4, 0}, {2, 4, 400}, {4, 4, 800}, {1, 5, 160}, {9, 4, 800}, {-1, 4, 0}, {1, 0, 0}};
    for (const Row &row : rows)
        EXPECT_DOUBLE_EQ(onbProgressFillWidth(row.step, row.total, 800), row.fill) << row.step << "/" << row.total;

    OnbWindow window(2, 4, QStringLiteral("About you"), nullptr, support);
    showAt(window, {800, 500});
    EXPECT_EQ(window.progressBar()->fillRect(), QRectF(0, 0, 400, 3));
    window.setProgress(4, 4);
    EXPECT_EQ(window.progressBar()->fillRect().width(), 800);
}

TEST(OnbWindow, TheTitleBarIs36HighWithTheHairlineInsideAndTheHelpLink16FromTheRight)
{
    auto *content = new QWidget;
    OnbWindow window(1, 5,
                     QStringLiteral("A very long title that would run all the way under the help link on the right"),
                     content, support);
    showAt(window, {640, 480});
    EXPECT_EQ(window.titleBar()->geometry(), QRect(0, 0, 640, 36));
    EXPECT_EQ(window.titleBar()->hairline(), QRect(0, 35, 640, 1));
    EXPECT_EQ(window.progressBar()->geometry(), QRect(0, 36, 640, 3));
    EXPECT_EQ(content->mapTo(&window, QPoint(0, 0)).y(), 39);
    EXPECT_EQ(content->height(), 480 - 39);
    // A long title neither pushes the link nor runs under it: it stays centred and ends in "…".
    const QRect help = window.titleBar()->helpLink()->geometry();
    EXPECT_EQ(help.right() + 1, 640 - 16);
    EXPECT_NEAR(help.center().y(), 18, 1);
    const QLabel *title = window.titleBar()->titleLabel();
    EXPECT_FALSE(title->geometry().intersects(help));
    EXPECT_EQ(title->geometry().center().x(), 320 - 1);
    EXPECT_TRUE(title->text().endsWith(u'\u2026')) << qPrintable(title->text());
    EXPECT_LE(title->fontMetrics().horizontalAdvance(title->text()), title->width());
    EXPECT_TRUE(title->accessibleName().startsWith(u"A very long title")) << "a screen reader reads it whole";
}

TEST(OnbWindow, SmallContentSitsInTheMiddleAndTheHelpLinkAsksForHelp)
{
    auto *content = new QWidget;
    content->setFixedSize(200, 100);
    OnbWindow window(1, 5, QStringLiteral("Sign in"), content, support);
    showAt(window, {600, 439});
    EXPECT_EQ(QRect(content->mapTo(&window, QPoint(0, 0)), content->size()), QRect(200, 39 + 150, 200, 100));

    QSignalSpy help(&window, &OnbWindow::helpRequested);
    window.titleBar()->helpLink()->click();
    EXPECT_EQ(help.count(), 1);
}

// Without a support address the link still opens help, and names no mailbox.
TEST(OnbWindow, WithoutASupportAddressTheHelpLinkOnlyAsksForHelp)
{
    OnbWindow window(1, 5, QStringLiteral("Sign in"), new QWidget, std::nullopt);
    showAt(window, {600, 439});
    OnbHelpLink *link = window.titleBar()->helpLink();
    EXPECT_EQ(link->text(), QStringLiteral("Need help?"));
    EXPECT_EQ(link->geometry().right() + 1, 600 - 16);
    EXPECT_TRUE(link->isVisible());
    QSignalSpy help(&window, &OnbWindow::helpRequested);
    link->click();
    EXPECT_EQ(help.count(), 1);
}

// A wrapped note shown after the window was laid out: the window asks for the lines it adds, and the
// content is never placed shorter than its texts need (a box below the note kept its whole height).
TEST(OnbWindow, ANoteShownLaterGrowsTheWindowsHeightForItsWidth)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    auto *note = new QLabel(QStringLiteral("Global keys were refused, so holding the key in another window won't "
                                           "reach it. Allow them in your desktop's settings, then come back here."));
    note->setWordWrap(true);
    note->hide();
    column->addWidget(note);
    auto *box = new QWidget;
    box->setMinimumHeight(120);
    column->addWidget(box);
    OnbWindow window(1, 5, QStringLiteral("Ask"), content, support);
    const int before = window.sizeHint().height();
    showAt(window, {300, before});

    note->show();
    QApplication::processEvents();
    ASSERT_TRUE(window.hasHeightForWidth());
    const int after = window.heightForWidth(300);
    EXPECT_GE(after, before + 2 * note->fontMetrics().height());
    window.resize(300, after);
    QApplication::processEvents();
    EXPECT_GE(content->height(), content->heightForWidth(content->width()));
    EXPECT_GE(box->height(), 120);
}

TEST(OnbScaffold, HeadlineRunsPutTheBlanksWhereTheTextNeedsThem)
{
    struct Row
    {
        const char *name;
        QList<OnbTextRun> runs;
        QStringList texts;
        QList<bool> italic;
    };
    const std::vector<Row> rows{
        {"head with italic",
         V3Head::titleRuns(QStringLiteral("Where do you"), QStringLiteral("work?")),
         {QStringLiteral("Where do you "), QStringLiteral("work?")},
         {false, true}},
        {"head alone",
         V3Head::titleRuns(QStringLiteral("About you"), std::nullopt),
         {QStringLiteral("About you")},
         {false}},
        {"centred, empty italic",
         CenteredHeadline::runs(QStringLiteral("You're"), QString(), std::nullopt, 34),
         {QStringLiteral("You're "), QString()},
         {false, true}},
        {"centred with tail",
         CenteredHeadline::runs(QStringLiteral("You're"), QStringLiteral("in"), QStringLiteral("now"), 34),
         {QStringLiteral("You're "), QStringLiteral("in"), QStringLiteral(" now")},
         {false, true, false}},
    };
    for (const Row &row : rows) {
        QStringList texts;
        QList<bool> italic;
        for (const OnbTextRun &run : row.runs) {
            texts.append(run.text);
            italic.append(run.font.italic());
        }
        EXPECT_EQ(texts, row.texts) << row.name;
        EXPECT_EQ(italic, row.italic) << row.name;
    }
}

TEST(OnbScaffold, HeadingsCapTheirWidths)
{
    EXPECT_EQ(CenteredHeadline(QStringLiteral("a"), QStringLiteral("b"), std::nullopt, 30).maximumWidth(), 540);
    EXPECT_EQ(CenteredHeadline(QStringLiteral("a"), QStringLiteral("b"), std::nullopt, 34).maximumWidth(), 612);
    EXPECT_EQ(CenteredSubtitle(QStringLiteral("x")).maximumWidth(), 540);
    V3Head bare(QStringLiteral("About you"));
    EXPECT_EQ(bare.subtitleLabel(), nullptr);
    V3Head withSub(QStringLiteral("About you"), std::nullopt, QStringLiteral("Tell us a little"));
    ASSERT_NE(withSub.subtitleLabel(), nullptr);
    EXPECT_EQ(withSub.subtitleLabel()->maximumWidth(), 560);
    EXPECT_TRUE(withSub.subtitleLabel()->wordWrap());
}

// Headlines and subtitles take the lines they wrap onto at the width the window gives them.
TEST(OnbScaffold, HeadingsShowTheirWholeTextAtEveryWidth)
{
    const QString sub = QStringLiteral("Connect the tools your work already lives in — Ondi reads context and sends "
                                       "from them. Add or change these any time in Settings.");
    const QString subtitle = QStringLiteral("Every Ondi runs on its own private computer, and we're out of them for "
                                            "the moment. New ones come online all week.");
    struct Row
    {
        const char *name;
        std::function<QWidget *()> make;
    };
    const std::vector<Row> rows{
        {"head in a body",
         [&] { return new V3Body(new V3Head(QStringLiteral("Where do you"), QStringLiteral("work?"), sub), nullptr); }},
        {"centred headline and subtitle",
         [&] {
             auto *scaffold = new OnbScreenScaffold(false);
             scaffold->addItem(new CenteredHeadline(QStringLiteral("Spinning up your"),
                                                    QStringLiteral("private AI assistant…"), std::nullopt, 34));
             scaffold->addItem(new CenteredSubtitle(subtitle));
             return scaffold;
         }},
    };
    for (const Row &row : rows) {
        for (const int width : {480, 760, 1100}) {
            OnbWindow window(2, 5, QStringLiteral("Onboarding"), row.make(), support);
            showAt(window, {width, 640});
            EXPECT_EQ(test::cutTexts(window), QStringList()) << row.name << " at " << width;
            // Each keeps to its side: the subtitle under the title's left edge, the centred ones in the middle.
            for (const QLabel *label : window.findChildren<QLabel *>()) {
                const QRect box(label->mapTo(&window, QPoint(0, 0)), label->size());
                if (label->objectName() == u"v3HeadSub") {
                    EXPECT_EQ(box.left(), 56) << row.name << " at " << width;
                }
                if (label->objectName().startsWith(u"centered")) {
                    EXPECT_NEAR(box.center().x(), width / 2, 8) << row.name << " at " << width;
                }
                if (label->maximumWidth() < QWIDGETSIZE_MAX) {
                    EXPECT_LE(box.width(), label->maximumWidth()) << row.name << " at " << width;
                }
            }
        }
    }
}

TEST(OnbScaffold, V3BodyPinsTheFooterToTheBottomAndKeepsTwelveWhenTall)
{
    auto *content = new QWidget;
    content->setFixedHeight(100);
    auto *footer = new QWidget;
    footer->setFixedHeight(40);
    V3Body body(content, footer);
    showAt(body, {700, 500});
    EXPECT_EQ(content->geometry().topLeft(), QPoint(56, 36));
    EXPECT_EQ(footer->geometry().bottom() + 1, 500 - 28);
    EXPECT_EQ(footer->geometry().left(), 56);

    // Tall content squeezes the gap to its least, 12.
    content->setFixedHeight(400);
    QApplication::processEvents();
    EXPECT_EQ(body.minimumSizeHint().height(), 36 + 400 + 12 + 40 + 28);
    body.resize(700, body.minimumSizeHint().height());
    QApplication::processEvents();
    EXPECT_EQ(footer->geometry().top() - content->geometry().bottom() - 1, 12);
}

TEST(OnbScaffold, ACentredShortColumnSitsInTheMiddleAndATallOneScrollsFromTheTop)
{
    auto *item = new QWidget;
    item->setFixedSize(100, 60);
    OnbScreenScaffold centred(true);
    centred.addItem(item);
    showAt(centred, {600, 400});
    const QPoint inViewport = item->mapTo(centred.scrollView()->viewport(), QPoint(0, 0));
    EXPECT_NEAR(inViewport.y() + 30, 28 + (400 - 28 - 32) / 2, 2);
    EXPECT_EQ(inViewport.x(), (600 - 100) / 2);

    auto *top = new QWidget;
    top->setFixedSize(100, 60);
    OnbScreenScaffold plain(false);
    plain.addItem(top);
    showAt(plain, {600, 400});
    EXPECT_EQ(top->mapTo(plain.scrollView()->viewport(), QPoint(0, 0)).y(), 28);

    OnbScreenScaffold tall(true);
    QList<QWidget *> items;
    for (int i = 0; i < 6; ++i) {
        auto *block = new QWidget;
        block->setFixedSize(100, 120);
        tall.addItem(block);
        items.append(block);
    }
    showAt(tall, {600, 400});
    EXPECT_GT(tall.scrollView()->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(items.first()->mapTo(tall.scrollView()->viewport(), QPoint(0, 0)).y(), 28);
}

// A column taller than the window scrolls; its wrapped texts keep the lines they wrap onto, centred or not.
TEST(OnbScaffold, ATallColumnInAShortWindowShowsEveryTextWhole)
{
    for (const bool centred : {true, false}) {
        auto *scaffold = new OnbScreenScaffold(centred);
        scaffold->addItem(new CenteredHeadline(QStringLiteral("Setting up your"), QStringLiteral("assistant"),
                                               QStringLiteral("now"), 34));
        for (int i = 0; i < 14; ++i)
            scaffold->addItem(new CenteredSubtitle(
                QStringLiteral("This takes about a minute. We'll let you know the moment everything is ready.")));
        OnbWindow window(5, 5, QStringLiteral("Setting up"), scaffold, support);
        window.setFixedSize(760, 520);
        window.setAttribute(Qt::WA_DontShowOnScreen);
        window.show();
        QApplication::processEvents();
        EXPECT_GT(scaffold->scrollView()->verticalScrollBar()->maximum(), 0) << "centred " << centred;
        EXPECT_EQ(test::cutTexts(window), QStringList()) << "centred " << centred;
    }
}
