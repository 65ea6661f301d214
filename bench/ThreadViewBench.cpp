#include "app/Main/Thread/Cards/HandoffLiveView.h"
#include "app/Main/Thread/ThreadPane.h"
#include "bench/AgainstFloor.h"
#include "core/Services/Images/ThumbnailDecoder.h"
#include "platform/Images/ThumbnailStore.h"
#include "tools/gallery/fixtures/ApprovalCardFixtures.h"
#include "tools/gallery/fixtures/IntegrationCardFixtures.h"
#include "tools/gallery/fixtures/MailCardFixtures.h"
#include "tools/gallery/fixtures/ThreadFixtures.h"
#include "ui/AppAppearance.h"
#include "ui/DesignTokens.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringListModel>

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <memory>

using namespace quillstead;

namespace {

// The content column at its widest: the pane 880 wide leaves 820 for the rows beside the scroll bar.
constexpr int paneWidth = 880;
constexpr int paneHeight = 900;

const QString threadId = QStringLiteral("bench-thread");

QList<ChatMessage> fixture(int count)
{
    return fixtures::longThread(threadId, count, true);
}

QStringList plainTexts(const QList<ChatMessage> &messages)
{
    QStringList texts;
    for (const ChatMessage &message : messages)
        texts << message.body;
    return texts;
}

void ensureAppearance()
{
    static const bool installed = [] {
        AppFont::registerFonts();
        return true;
    }();
    (void)installed;
}

void paint(QWidget &widget)
{
    static QImage canvas(paneWidth, paneHeight, QImage::Format_ARGB32_Premultiplied);
    widget.render(&canvas);
}

ChatSession benchThread()
{
    ChatSession thread;
    thread.id = threadId;
    thread.title = QStringLiteral("Bench");
    thread.channel = ThreadChannel::email;
    return thread;
}

ThreadPane *openPane(const QList<ChatMessage> &messages)
{
    auto *pane = new ThreadPane;
    pane->setAttribute(Qt::WA_DontShowOnScreen);
    pane->resize(paneWidth, paneHeight);
    pane->show();
    pane->setThread(benchThread(), messages);
    return pane;
}

void growFully(ThreadPane &pane, bool fromTop)
{
    QScrollBar *bar = pane.scrollArea()->verticalScrollBar();
    while (!pane.loadEarlierButton()->isHidden()) {
        // The user reaches the button at the top before each click, and each click is a turn of
        // the event loop.
        if (fromTop)
            bar->setValue(0);
        pane.loadEarlier();
        if (fromTop)
            QCoreApplication::processEvents();
    }
    bar->setValue(bar->maximum());
}

// The pane opened on the newest 60 entries and painted.
void BM_ThreadPaneFirstPaint(benchmark::State &state)
{
    ensureAppearance();
    const QList<ChatMessage> messages = fixture(2000);
    for (auto _ : state) {
        std::unique_ptr<ThreadPane> pane(openPane(messages));
        paint(*pane);
    }
}
BENCHMARK(BM_ThreadPaneFirstPaint)->Unit(benchmark::kMillisecond);

// Opening, growing to every message through "Load earlier", painting the end and closing.
// Arguments: the number of messages, and whether the list is scrolled to the button before each
// click, as a user does (else the clicks come with the list at its end).
void BM_ThreadPaneGrow(benchmark::State &state)
{
    ensureAppearance();
    const QList<ChatMessage> messages = fixture(int(state.range(0)));
    for (auto _ : state) {
        std::unique_ptr<ThreadPane> pane(openPane(messages));
        growFully(*pane, state.range(1) != 0);
        paint(*pane);
    }
}
BENCHMARK(BM_ThreadPaneGrow)
    ->Args({2000, 0})
    ->Args({10000, 0})
    ->Args({2000, 1})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond);

// Growing a thread of 10,000 messages through "Load earlier" against one of 2,000, scrolled to the
// button before each click: each click groups only the step it loads, so the five times as many
// messages may cost at most six times as much.
void BM_ThreadPaneGrowAgainstFifth(benchmark::State &state)
{
    ensureAppearance();
    const QList<ChatMessage> few = fixture(2000);
    const QList<ChatMessage> many = fixture(10000);
    const auto grown = [](const QList<ChatMessage> &messages) {
        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<ThreadPane> pane(openPane(messages));
        growFully(*pane, true);
        paint(*pane);
        const double ms = timer.nsecsElapsed() / 1e6;
        return ms; // the pane is closed after the clock is read
    };
    bench::againstFloor(
        state, [&] { return grown(few); }, [&] { return grown(many); }, 6, QStringLiteral("growing to 10,000 messages"),
        QStringLiteral("growing to 2,000"));
}
BENCHMARK(BM_ThreadPaneGrowAgainstFifth)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Closing a grown pane.
void BM_ThreadPaneCloseGrown(benchmark::State &state)
{
    ensureAppearance();
    const QList<ChatMessage> messages = fixture(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        ThreadPane *pane = openPane(messages);
        growFully(*pane, false);
        paint(*pane);
        state.ResumeTiming();
        delete pane;
    }
}
BENCHMARK(BM_ThreadPaneCloseGrown)->Arg(10000)->Unit(benchmark::kMillisecond);

// The floor: a QListView of the same texts, word-wrapped at varying heights, shown at its end and
// painted. Argument: the number of messages.
void BM_ListViewFirstPaintFloor(benchmark::State &state)
{
    ensureAppearance();
    const QStringList texts = plainTexts(fixture(int(state.range(0))));
    for (auto _ : state) {
        QStringListModel model(texts);
        QListView view;
        view.setAttribute(Qt::WA_DontShowOnScreen);
        view.setWordWrap(true);
        view.setUniformItemSizes(false);
        view.setFont(AppFont::geist(14));
        view.setModel(&model);
        view.resize(paneWidth, paneHeight);
        view.show();
        view.scrollToBottom();
        paint(view);
    }
}
BENCHMARK(BM_ListViewFirstPaintFloor)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

// Resident memory a pane adds per message once grown to all of them. Arguments: the number of
// messages, and whether the list is then scrolled through from the end to the top (every row built
// once on the way).
void BM_ThreadPaneMemory(benchmark::State &state)
{
    ensureAppearance();
    const int count = int(state.range(0));
    const bool scrollThrough = state.range(1) != 0;
    const QList<ChatMessage> messages = fixture(count);
    {
        // What the first pane of the process pays once (fonts, glyph and text-layout caches, the
        // caches of message bodies) is not the thread's: a short one is shown and closed first.
        std::unique_ptr<ThreadPane> first(openPane(fixture(MessageWindow::initial)));
        paint(*first);
    }
    double perMessage = 0;
    for (auto _ : state) {
        malloc_trim(0);
        const qint64 before = residentBytes();
        std::unique_ptr<ThreadPane> pane(openPane(messages));
        growFully(*pane, false);
        paint(*pane);
        if (scrollThrough) {
            QScrollBar *bar = pane->scrollArea()->verticalScrollBar();
            for (int value = bar->maximum(); value > 0; value -= paneHeight)
                bar->setValue(value);
        }
        perMessage = double(residentBytes() - before) / count;
    }
    state.counters["residentBytesPerMessage"] = perMessage;
}
BENCHMARK(BM_ThreadPaneMemory)->Args({10000, 0})->Args({2000, 1})->Iterations(1)->Unit(benchmark::kMillisecond);

// One scroll step (move, lay out, paint), averaged over the whole grown list.
void BM_ThreadPaneScrollStep(benchmark::State &state)
{
    ensureAppearance();
    std::unique_ptr<ThreadPane> grown(openPane(fixture(2000)));
    ThreadPane &pane = *grown;
    growFully(pane, false);
    QScrollBar *bar = pane.scrollArea()->verticalScrollBar();
    int value = 0;
    for (auto _ : state) {
        value = value >= bar->maximum() ? 0 : value + 120;
        bar->setValue(value);
        paint(pane);
    }
}
BENCHMARK(BM_ThreadPaneScrollStep)->Unit(benchmark::kMicrosecond);

// The list view's scroll steps, the loop turned after each when asked.
void listViewScrollSteps(benchmark::State &state, bool turnLoop)
{
    ensureAppearance();
    QStringListModel model(plainTexts(fixture(2000)));
    QListView view;
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.setWordWrap(true);
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view.setFont(AppFont::geist(14));
    view.setModel(&model);
    view.resize(paneWidth, paneHeight);
    view.show();
    QScrollBar *bar = view.verticalScrollBar();
    int value = 0;
    for (auto _ : state) {
        value = value >= bar->maximum() ? 0 : value + 120;
        bar->setValue(value);
        if (turnLoop)
            QCoreApplication::processEvents();
        paint(view);
    }
}

void BM_ListViewScrollStepFloor(benchmark::State &state)
{
    listViewScrollSteps(state, false);
}
BENCHMARK(BM_ListViewScrollStepFloor)->Unit(benchmark::kMicrosecond);

// One streaming publish: the last reply grows and the whole message list is published again.
void BM_ThreadPaneStreamingPublish(benchmark::State &state)
{
    ensureAppearance();
    QList<ChatMessage> messages = fixture(int(state.range(0)));
    messages << ChatMessage(QStringLiteral("live"), threadId, MessageRole::assistant, QString(), MessageStatus::sending,
                            QDateTime(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC));
    ThreadPane pane;
    pane.setAttribute(Qt::WA_DontShowOnScreen);
    pane.resize(paneWidth, paneHeight);
    pane.show();
    pane.setThread(benchThread(), messages);
    for (auto _ : state) {
        messages.last().body += QStringLiteral("word ");
        pane.setMessages(messages);
    }
}
BENCHMARK(BM_ThreadPaneStreamingPublish)->Arg(10)->Arg(2000)->Unit(benchmark::kMicrosecond);

// The same thread with every fifth message a card of the mail, message, calendar, reminder, schedule,
// approval, hand-off, vault, purchase, Drive, Linear, save-skill, connect and integration write kinds, in their states (range 1), or all plain text
// (range 0). The policy gate wraps every row either way.
QList<ChatMessage> withCards(QList<ChatMessage> messages, bool cards)
{
    if (!cards)
        return messages;
    QList<fixtures::NamedMessage> states = fixtures::mailCardStates();
    states.append(fixtures::scheduleCardStates());
    states.append(fixtures::approvalCardStates());
    states.append(fixtures::integrationCardStates());
    for (qsizetype i = 4, next = 0; i < messages.size(); i += 5, ++next) {
        ChatMessage card = states.at(next % states.size()).message;
        card.id = messages.at(i).id;
        card.sessionId = messages.at(i).sessionId;
        card.createdAt = messages.at(i).createdAt;
        messages[i] = card;
    }
    return messages;
}

void BM_ThreadPaneFirstPaintWithCards(benchmark::State &state)
{
    ensureAppearance();
    const QList<ChatMessage> messages = withCards(fixture(2000), state.range(0) != 0);
    for (auto _ : state) {
        std::unique_ptr<ThreadPane> pane(openPane(messages));
        paint(*pane);
    }
}
BENCHMARK(BM_ThreadPaneFirstPaintWithCards)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ThreadPaneScrollStepWithCards(benchmark::State &state)
{
    ensureAppearance();
    std::unique_ptr<ThreadPane> grown(openPane(withCards(fixture(2000), state.range(0) != 0)));
    ThreadPane &pane = *grown;
    growFully(pane, false);
    QScrollBar *bar = pane.scrollArea()->verticalScrollBar();
    int value = 0;
    for (auto _ : state) {
        value = value >= bar->maximum() ? 0 : value + 120;
        bar->setValue(value);
        paint(pane);
    }
}
BENCHMARK(BM_ThreadPaneScrollStepWithCards)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One scroll step with the event loop turned after it, as a person scrolls: the rows built on the way
// put their controls in the window's Tab order, in a window that also holds the controls of its other
// screens (hidden). The floor is the list view's step with the same turn of the loop.
void BM_ThreadPaneScrollStepAndLoop(benchmark::State &state)
{
    ensureAppearance();
    QWidget window;
    window.setAttribute(Qt::WA_DontShowOnScreen);
    auto *others = new QWidget(&window);
    for (int i = 0; i < 2000; ++i)
        new QPushButton(QStringLiteral("Other"), others);
    others->hide();
    auto *pane = new ThreadPane({}, &window);
    window.resize(paneWidth, paneHeight);
    pane->resize(paneWidth, paneHeight);
    window.show();
    pane->setThread(benchThread(), withCards(fixture(2000), true));
    growFully(*pane, false);
    QCoreApplication::processEvents();
    QScrollBar *bar = pane->scrollArea()->verticalScrollBar();
    int value = 0;
    for (auto _ : state) {
        value = value >= bar->maximum() ? 0 : value + 120;
        bar->setValue(value);
        QCoreApplication::processEvents();
        paint(*pane);
    }
}
BENCHMARK(BM_ThreadPaneScrollStepAndLoop)->Unit(benchmark::kMicrosecond);

void BM_ListViewScrollStepAndLoopFloor(benchmark::State &state)
{
    listViewScrollSteps(state, true);
}
BENCHMARK(BM_ListViewScrollStepAndLoopFloor)->Unit(benchmark::kMicrosecond);

// One publish changing one message near the bottom: a card's status (handed to the card in place,
// range 1) or, in the plain thread, a text message's body (range 0).
void BM_ThreadPaneCardStatusPublish(benchmark::State &state)
{
    ensureAppearance();
    const bool cards = state.range(0) != 0;
    QList<ChatMessage> messages = withCards(fixture(2000), cards);
    // The last card position: index 1999 - (1999 - 4) % 5.
    const qsizetype at = messages.size() - 1 - (messages.size() - 1 - 4) % 5;
    GmailModifyProposalPayload change;
    change.summary = QStringLiteral("Archive the newsletters");
    change.messageIds = {QStringLiteral("m1")};
    QByteArray pending, executing;
    change.status = ProposalStatus::pending;
    pending = *ProposalPayloadKinds::encode(change);
    change.status = ProposalStatus::executing;
    executing = *ProposalPayloadKinds::encode(change);
    if (cards) {
        messages[at].kind = MessageKind::gmailModifyProposal;
        messages[at].payload = pending;
    }
    ThreadPane pane;
    pane.setAttribute(Qt::WA_DontShowOnScreen);
    pane.resize(paneWidth, paneHeight);
    pane.show();
    pane.setThread(benchThread(), messages);
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        if (cards)
            messages[at].payload = flip ? executing : pending;
        else
            messages[at].body = flip ? QStringLiteral("Changed text") : QStringLiteral("Plain text");
        pane.setMessages(messages);
        paint(pane);
    }
}
BENCHMARK(BM_ThreadPaneCardStatusPublish)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A 1366 × 768 page of the remote browser, as the hand-off session sends it.
QByteArray handoffFrameJpeg()
{
    QImage page(1366, 768, QImage::Format_RGB32);
    QLinearGradient ground(0, 0, 1366, 768);
    ground.setColorAt(0, QColor(0xf4, 0xf1, 0xea));
    ground.setColorAt(1, QColor(0xc9, 0xd6, 0xe3));
    QPainter painter(&page);
    painter.fillRect(page.rect(), ground);
    painter.fillRect(QRect(0, 0, 1366, 72), QColor(0x1d, 0x3b, 0x5c));
    for (int line = 0; line < 30; ++line)
        painter.drawText(QPoint(80, 120 + line * 20),
                         QStringLiteral("Seat %1 · row %2 · available").arg(line).arg(line % 7));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "jpeg").write(page);
    return bytes;
}

// The card's path from an answer's bytes to the painted live view: the shared store's decode at the
// card's pixel bound, then the view's paint (range 1), or the view's paint alone, the GUI thread's
// share (range 0). Real time: the decode runs on the store's worker.
void BM_HandoffFrameToPainted(benchmark::State &state)
{
    const QByteArray bytes = handoffFrameJpeg();
    HandoffLiveView view({}, false, 0);
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.resize(820, 461);
    view.show();
    QImage canvas(820, 461, QImage::Format_ARGB32_Premultiplied);
    const int pixels = ThumbnailDecoder::maxPixelSize(820, 1);
    const std::optional<ThumbnailStore::Thumbnail> first
        = QCoro::waitFor(ThumbnailStore::shared().thumbnail(bytes, pixels));
    for (auto _ : state) {
        if (state.range(0) != 0) {
            const std::optional<ThumbnailStore::Thumbnail> decoded
                = QCoro::waitFor(ThumbnailStore::shared().thumbnail(bytes, pixels));
            view.setFrame(decoded->image);
        } else {
            view.setFrame(first->image);
        }
        view.render(&canvas);
    }
}
BENCHMARK(BM_HandoffFrameToPainted)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The floor: a bare scaled decode of the same bytes.
void BM_HandoffFrameDecodeFloor(benchmark::State &state)
{
    const QByteArray bytes = handoffFrameJpeg();
    for (auto _ : state) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        reader.setScaledSize(QSize(820, 461));
        benchmark::DoNotOptimize(reader.read());
    }
}
BENCHMARK(BM_HandoffFrameDecodeFloor)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace
