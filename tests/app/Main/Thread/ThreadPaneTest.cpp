#include "app/Main/Thread/ThreadHeader.h"
#include "app/Main/Thread/ThreadPane.h"
#include "core/Chat/Composer/DroppedFileResolver.h"
#include "tests/app/Main/Thread/ThreadPaneFixture.h"
#include "tests/support/AccessibleNameAudit.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFixtures.h"

#include <QDropEvent>
#include <QFile>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;

namespace {

qsizetype messageEntries(const ThreadPane &pane)
{
    return std::count_if(pane.visibleEntryIds().cbegin(), pane.visibleEntryIds().cend(),
                         [](const QString &id) { return !id.startsWith(QStringLiteral("divider-")); });
}

TEST(ThreadPane, TheWindowShowsTheNewestEntriesAndGrowsBySixty)
{
    PaneFixture f;
    f.pane.setThread(paneThread(QStringLiteral("a")));
    // 60 messages under their one divider: 61 entries.
    f.pane.setMessages(paneMessages(QStringLiteral("a"), 60));
    EXPECT_EQ(f.pane.visibleEntryIds().size(), 60);
    EXPECT_EQ(messageEntries(f.pane), 60);
    ASSERT_FALSE(f.pane.loadEarlierButton()->isHidden());
    EXPECT_EQ(f.pane.loadEarlierButton()->button()->text(), QStringLiteral("Load 1 earlier message"));

    f.pane.loadEarlierButton()->button()->click();
    EXPECT_EQ(f.pane.visibleEntryIds().size(), 61);
    EXPECT_TRUE(f.pane.loadEarlierButton()->isHidden());
    EXPECT_EQ(f.pane.window(), 120);

    // The grown window stays when another thread is shown.
    f.pane.setThread(paneThread(QStringLiteral("b")));
    f.pane.setMessages(paneMessages(QStringLiteral("b"), 99));
    EXPECT_EQ(f.pane.visibleEntryIds().size(), 100);
    EXPECT_TRUE(f.pane.loadEarlierButton()->isHidden());
}

TEST(ThreadPane, ExactlySixtyEntriesShowNoButtonAndTwoPressesOfThreeHundred)
{
    PaneFixture f;
    f.pane.setThread(paneThread(QStringLiteral("a")));
    f.pane.setMessages(paneMessages(QStringLiteral("a"), 59));
    EXPECT_TRUE(f.pane.loadEarlierButton()->isHidden());

    f.pane.setMessages(paneMessages(QStringLiteral("a"), 299));
    f.pane.loadEarlier();
    f.pane.loadEarlier();
    EXPECT_EQ(f.pane.visibleEntryIds().size(), 180);
    EXPECT_EQ(f.pane.loadEarlierButton()->button()->text(), QStringLiteral("Load 120 earlier messages"));
}

TEST(ThreadPane, ConversationAreaByThreadAndMessages)
{
    PaneFixture f;
    f.pane.setThread(paneThread(QStringLiteral("t")));
    EXPECT_EQ(f.pane.area(), ThreadPane::Area::emptyHints);
    f.pane.setMessages({paneMessage(QStringLiteral("m1"), QStringLiteral("t"), 0)});
    EXPECT_EQ(f.pane.area(), ThreadPane::Area::list);

    f.pane.setThread(paneThread(ChatSession::assistantId, std::nullopt));
    EXPECT_EQ(f.pane.area(), ThreadPane::Area::frontDoor);
    f.pane.setMessages({paneMessage(QStringLiteral("a1"), ChatSession::assistantId, 0)});
    EXPECT_EQ(f.pane.area(), ThreadPane::Area::list);
}

TEST(ThreadPane, MirrorBannerOnlyOnSlackThreadsOtherThanTheAssistants)
{
    struct Row
    {
        const char *name;
        ChatSession thread;
        bool banner;
    };
    const Row rows[] = {
        {"slack", paneThread(QStringLiteral("s"), ThreadChannel::slack), true},
        {"assistant on slack", paneThread(ChatSession::assistantId, ThreadChannel::slack), false},
        {"email", paneThread(QStringLiteral("e"), ThreadChannel::email), false},
        {"no channel", paneThread(QStringLiteral("n"), std::nullopt), false},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(ThreadPane::shouldShowMirror(row.thread), row.banner) << row.name;
        PaneFixture f;
        f.pane.setThread(row.thread);
        EXPECT_EQ(f.pane.mirrorBanner() != nullptr, row.banner) << row.name;
    }
    PaneFixture f;
    f.pane.setThread(paneThread(QStringLiteral("s")));
    // Nothing reports a sync time, so the banner names none.
    EXPECT_EQ(f.pane.mirrorBanner()->shownText(), QStringLiteral("Live mirror · Slack thread"));
    EXPECT_EQ(MirrorBanner::text(ThreadChannel::teams, QStringLiteral("Live mirror")),
              QStringLiteral("Live mirror · Teams thread"));
}

TEST(ThreadPane, ContentWidthIsClampedAndCentred)
{
    EXPECT_EQ(ThreadPane::contentWidthFor(200), 200);
    EXPECT_EQ(ThreadPane::contentWidthFor(300), 256);
    EXPECT_EQ(ThreadPane::contentWidthFor(1000), 820);
    EXPECT_EQ(ThreadPane::contentWidthFor(std::numeric_limits<double>::infinity()), 820);
    EXPECT_EQ(ThreadPane::contentWidthFor(std::numeric_limits<double>::quiet_NaN()), 820);

    PaneFixture f;
    f.pane.setThread(paneThread(QStringLiteral("a")));
    f.pane.setMessages(paneMessages(QStringLiteral("a"), 3));
    f.pane.resize(1200, 800);
    QCoreApplication::processEvents();
    MessageRow *row = f.pane.row(QStringLiteral("a-m0"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->width(), 820);
    const QWidget *column = row->parentWidget();
    const int left = column->mapTo(f.pane.scrollArea()->viewport(), QPoint(0, 0)).x();
    const int right = f.pane.scrollArea()->viewport()->width() - left - column->width();
    EXPECT_LE(std::abs(left - right), 1) << "the column is centred";
}

TEST(ThreadPane, RowsAreKeptAcrossPublishesAndOnlyTheLiveRowFollowsAStream)
{
    PaneFixture f;
    f.pane.setThread(paneThread(QStringLiteral("a")));
    QList<ChatMessage> messages = paneMessages(QStringLiteral("a"), 10);
    messages << paneMessage(QStringLiteral("live"), QStringLiteral("a"), 20, MessageRole::assistant, QString(),
                            MessageStatus::sending);
    f.pane.setMessages(messages);
    MessageRow *first = f.pane.row(QStringLiteral("a-m0"));
    MessageRow *live = f.pane.row(QStringLiteral("live"));
    ASSERT_TRUE(first && live);
    ASSERT_TRUE(first->isMaterialized() && live->isMaterialized());
    const int firstBuilds = first->bodyBuilds();
    const int liveBuilds = live->bodyBuilds();
    ASSERT_TRUE(live->workingBlock());

    // A streamed delta: the reply grows and the steps advance.
    messages.last().body = QStringLiteral("Partial text of the reply");
    WorkStepList steps(f.clock.clock.now());
    steps.applyToolUse(QStringLiteral("s1"), QStringLiteral("Reading your inbox"), std::nullopt);
    f.pane.setWorkSteps({{QStringLiteral("live"), steps}});
    f.pane.setLiveStatus({{QStringLiteral("live"), QStringLiteral("Looking")}});
    f.pane.setMessages(messages);

    EXPECT_EQ(f.pane.row(QStringLiteral("a-m0")), first);
    EXPECT_EQ(f.pane.row(QStringLiteral("live")), live);
    EXPECT_EQ(first->bodyBuilds(), firstBuilds);
    EXPECT_EQ(live->bodyBuilds(), liveBuilds) << "the streamed text is not laid out; the block updates in place";
    EXPECT_EQ(live->workingBlock()->headlineText(), QStringLiteral("Reading your inbox"));

    // The finished reply replaces the block with its text.
    messages.last().status = MessageStatus::sent;
    f.pane.setLiveStatus({});
    f.pane.setWorkSteps({});
    f.pane.setMessages(messages);
    EXPECT_EQ(f.pane.row(QStringLiteral("live")), live);
    EXPECT_GT(live->bodyBuilds(), liveBuilds);
    EXPECT_FALSE(live->workingBlock());
}

TEST(ThreadPane, RowsFarFromTheViewportAreNotBuilt)
{
    PaneFixture f;
    f.pane.setThread(paneThread(QStringLiteral("a")));
    f.pane.setMessages(paneMessages(QStringLiteral("a"), 400));
    f.advance(1000);
    for (int i = 0; i < 6; ++i)
        f.pane.loadEarlier();
    EXPECT_TRUE(f.pane.row(QStringLiteral("a-m399"))->isMaterialized());
    EXPECT_FALSE(f.pane.row(QStringLiteral("a-m0"))->isMaterialized());

    f.pane.scrollArea()->verticalScrollBar()->setValue(0);
    EXPECT_TRUE(f.pane.row(QStringLiteral("a-m0"))->isMaterialized());
}

struct ScrollRecord
{
    int pass;
    bool animated;
};

class ScrollRecorder
{
public:
    explicit ScrollRecorder(ThreadPane &pane)
    {
        QObject::connect(&pane, &ThreadPane::scrolledToBottom, &context,
                         [this](int pass, bool animated) { records.push_back({pass, animated}); });
    }
    QObject context;
    std::vector<ScrollRecord> records;
};

TEST(ThreadPane, OpeningAThreadPinsFiveTimesWithoutAnimation)
{
    PaneFixture f;
    ScrollRecorder scrolls(f.pane);
    f.pane.setThread(paneThread(QStringLiteral("a")));
    f.pane.setMessages(paneMessages(QStringLiteral("a"), 10));
    f.advance(0);
    ASSERT_EQ(scrolls.records.size(), 1u);
    const int passTimes[] = {0, 60, 180, 400, 800};
    for (int pass = 1; pass < 5; ++pass) {
        f.advance(passTimes[pass] - passTimes[pass - 1] - 1);
        EXPECT_EQ(int(scrolls.records.size()), pass) << "just before " << passTimes[pass] << " ms";
        f.advance(1);
        ASSERT_EQ(int(scrolls.records.size()), pass + 1);
    }
    for (int pass = 0; pass < 5; ++pass) {
        EXPECT_EQ(scrolls.records[pass].pass, pass);
        EXPECT_FALSE(scrolls.records[pass].animated);
    }
    QScrollBar *bar = f.pane.scrollArea()->verticalScrollBar();
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST(ThreadPane, ScrollPhasesAreMarkedOnceEachWayFromRestToRest)
{
    PaneFixture f;
    f.pane.setThread(paneThread(QStringLiteral("a")));
    f.pane.setMessages(paneMessages(QStringLiteral("a"), 40));
    f.advance(1000);
    test::LogCapture perf("com.quillstead.perf");
    const auto marks = [&] {
        QStringList out;
        for (const QString &message : perf.messages()) {
            if (message.startsWith(QStringLiteral("mark scroll.")))
                out.append(message.mid(5));
        }
        return out;
    };
    QWidget *viewport = f.pane.scrollArea()->viewport();
    const auto wheel = [&] {
        QWheelEvent event(QPointF(20, 20), viewport->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &event);
    };
    QScrollBar *bar = f.pane.scrollArea()->verticalScrollBar();

    // A burst of wheel steps is one phase; it ends after a quarter second without a step.
    wheel();
    f.advance(200);
    wheel();
    f.advance(200);
    EXPECT_EQ(marks(), QStringList{"scroll.begin"}) << "the second step kept the burst going";
    f.advance(49);
    EXPECT_EQ(marks(), QStringList{"scroll.begin"});
    f.advance(1);
    EXPECT_EQ(marks(), (QStringList{"scroll.begin", "scroll.end"}));

    // The bar held down, with the wheel turned meanwhile: one phase until both are at rest.
    bar->setSliderDown(true);
    wheel();
    f.advance(300);
    EXPECT_EQ(marks().size(), 3) << "the wheel settled, the bar is still held";
    bar->setSliderDown(false);
    EXPECT_EQ(marks(), (QStringList{"scroll.begin", "scroll.end", "scroll.begin", "scroll.end"}));
}

TEST(ThreadPane, TheScrollSignalDrivesFollowAndPin)
{
    PaneFixture f;
    f.pane.setThread(paneThread(QStringLiteral("a")));
    QList<ChatMessage> messages = paneMessages(QStringLiteral("a"), 3);
    f.pane.setMessages(messages);
    f.advance(1000);
    ScrollRecorder scrolls(f.pane);

    // A reply growing from 0 to 100 characters follows twice, at 48 and 96.
    messages << paneMessage(QStringLiteral("r"), QStringLiteral("a"), 30, MessageRole::assistant, QString(),
                            MessageStatus::sending);
    f.pane.setMessages(messages);
    f.advance(1000);
    ASSERT_EQ(scrolls.records.size(), 5u) << "the added placeholder pins";
    EXPECT_TRUE(scrolls.records.front().animated);
    scrolls.records.clear();
    for (int length = 1; length <= 100; ++length) {
        messages.last().body = QString(length, u'x');
        f.pane.setMessages(messages);
    }
    ASSERT_EQ(scrolls.records.size(), 2u);
    EXPECT_EQ(scrolls.records[0].pass, -1);
    EXPECT_FALSE(scrolls.records[0].animated);
    scrolls.records.clear();

    // Editing an earlier message and deleting the last one do not scroll.
    messages[0].body = QStringLiteral("edited");
    f.pane.setMessages(messages);
    messages.removeLast();
    f.pane.setMessages(messages);
    f.advance(1000);
    EXPECT_TRUE(scrolls.records.empty());

    // Growing the window changes nothing the signal reads.
    f.pane.loadEarlier();
    f.advance(1000);
    EXPECT_TRUE(scrolls.records.empty());
}

TEST(ThreadPane, RevealScrollsAfterAPauseOrWaitsForItsThread)
{
    PaneFixture f;
    f.pane.setThread(paneThread(QStringLiteral("a")));
    f.pane.setMessages(paneMessages(QStringLiteral("a"), 40));
    f.advance(1000);
    QSignalSpy handled(&f.pane, &ThreadPane::revealHandled);
    QSignalSpy revealed(&f.pane, &ThreadPane::revealedMessage);

    f.pane.setRevealRequest(QStringLiteral("elsewhere"));
    f.advance(500);
    EXPECT_EQ(handled.count(), 0) << "a message of another thread leaves the request set";

    f.pane.setRevealRequest(QStringLiteral("a-m20"));
    f.advance(119);
    EXPECT_EQ(handled.count(), 0);
    f.advance(1);
    EXPECT_EQ(handled.count(), 1);
    ASSERT_EQ(revealed.count(), 1);
    MessageRow *row = f.pane.row(QStringLiteral("a-m20"));
    const int centre = row->mapTo(f.pane.scrollArea()->viewport(), QPoint(0, row->height() / 2)).y();
    EXPECT_NEAR(centre, f.pane.scrollArea()->viewport()->height() / 2, row->height());
}

// Drop events reach a widget only inside a real drag; the handler is called directly.
struct DropTarget : ThreadPane
{
    using ThreadPane::dropEvent;
};

TEST(ThreadPane, TheDropOverlayShowsForDragsThatLeaveFiles)
{
    ScopedManualClock clock;
    ThreadPane pane;
    pane.setThread(paneThread(QStringLiteral("a")));
    struct Row
    {
        const char *name;
        std::function<void(QMimeData &)> fill;
        bool targeted;
    };
    const std::vector<Row> rows{
        {"local files", [](QMimeData &mime) { mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/x"))}); }, true},
        {"a picture out of a browser",
         [](QMimeData &mime) {
             mime.setUrls({QUrl(QStringLiteral("https://example.com/cat.png"))});
             mime.setData(QStringLiteral("image/png"), QByteArray("png"));
         },
         true},
        {"a web link alone", [](QMimeData &mime) { mime.setUrls({QUrl(QStringLiteral("https://example.com/"))}); }, false},
        {"text", [](QMimeData &mime) { mime.setText(QStringLiteral("hi")); }, false},
        {"picture data without a link", [](QMimeData &mime) { mime.setData(QStringLiteral("image/png"), "png"); }, false},
    };
    for (const Row &row : rows) {
        QMimeData mime;
        row.fill(mime);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&pane, &enter);
        EXPECT_EQ(enter.isAccepted(), row.targeted) << row.name;
        EXPECT_EQ(pane.isDropTargeted(), row.targeted) << row.name;
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(&pane, &leave);
        EXPECT_FALSE(pane.isDropTargeted()) << row.name;
    }
}

TEST(ThreadPane, DropsThatLeaveFilesAndTheDeleteAlert)
{
    ScopedManualClock clock;
    test::TempDir dir;
    DropTarget target;
    struct
    {
        DropTarget &pane;
    } f{target};
    f.pane.setThread(paneThread(QStringLiteral("a")));
    f.pane.setDropFolder(dir.filePath(QStringLiteral("DroppedFiles")));
    QSignalSpy dropped(&f.pane, &ThreadPane::filesDropped);
    QMimeData web;
    web.setUrls({QUrl(QStringLiteral("https://example.com/a.png"))});
    QDropEvent refused(QPointF(10, 10), Qt::CopyAction, &web, Qt::LeftButton, Qt::NoModifier);
    f.pane.dropEvent(&refused);
    EXPECT_FALSE(refused.isAccepted());
    EXPECT_EQ(dropped.count(), 0);

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/report.pdf"))});
    QDropEvent accepted(QPointF(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    f.pane.dropEvent(&accepted);
    EXPECT_TRUE(accepted.isAccepted());
    ASSERT_TRUE(test::processEventsUntil([&] { return dropped.count() > 0; }));
    ASSERT_EQ(dropped.count(), 1);
    EXPECT_EQ(dropped.takeFirst().first().value<QList<QUrl>>(),
              QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/report.pdf"))});

    // A picture dragged out of a browser: its link, and its data, which becomes a file of its own.
    QMimeData picture;
    picture.setUrls({QUrl(QStringLiteral("https://example.com/cat.png"))});
    picture.setData(QStringLiteral("image/png"), QByteArray("png bytes"));
    picture.setData(DroppedFileResolver::suggestedNameFormat, QByteArray("cat.png"));
    QDropEvent copied(QPointF(10, 10), Qt::CopyAction, &picture, Qt::LeftButton, Qt::NoModifier);
    f.pane.dropEvent(&copied);
    EXPECT_TRUE(copied.isAccepted());
    EXPECT_EQ(dropped.count(), 0) << "never inside the drop";
    ASSERT_TRUE(test::processEventsUntil([&] { return dropped.count() > 0; }));
    const QList<QUrl> copies = dropped.takeFirst().first().value<QList<QUrl>>();
    ASSERT_EQ(copies.size(), 1);
    EXPECT_TRUE(copies.first().toLocalFile().startsWith(dir.filePath(QStringLiteral("DroppedFiles")) + u'/'));
    EXPECT_EQ(copies.first().fileName(), QStringLiteral("cat.png"));
    QFile copy(copies.first().toLocalFile());
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("png bytes"));

    // An empty error still shows the alert; "OK" dismisses it.
    QSignalSpy dismissed(&f.pane, &ThreadPane::deleteErrorDismissed);
    f.pane.setDeleteError(QString());
    ASSERT_TRUE(f.pane.deleteErrorAlert());
    EXPECT_EQ(f.pane.deleteErrorAlert()->windowTitle(), QStringLiteral("Couldn't delete message"));
    f.pane.deleteErrorAlert()->buttons().first()->click();
    EXPECT_EQ(dismissed.count(), 1);
}

TEST(ThreadPane, EveryInteractiveWidgetIsNamed)
{
    PaneFixture f;
    f.pane.setThread(paneThread(QStringLiteral("a")));
    QList<ChatMessage> messages = paneMessages(QStringLiteral("a"), 70);
    f.pane.setMessages(messages);
    EXPECT_TRUE(everyInteractiveWidgetIsNamed(&f.pane));
}

} // namespace
