#include "app/Main/Thread/ThreadPane.h"
#include "ui/AppAppearance.h"
#include "ui/DesignTokens.h"

#include <QApplication>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringListModel>

#include <benchmark/benchmark.h>

using namespace quillstead;

namespace {

// The content column at its widest: the pane 864 wide leaves 820 for the rows.
constexpr int paneWidth = 864;
constexpr int paneHeight = 900;

const QString threadId = QStringLiteral("bench-thread");

QString replyText(int i)
{
    static const QString paragraph = QStringLiteral(
        "Here is **where things stand** on item %1: the draft is in the shared folder, the budget waits on Ana, "
        "and the review moved to Thursday. ");
    QString text = paragraph.arg(i);
    for (int extra = 0; extra < i % 4; ++extra)
        text += QStringLiteral("\n\n- a point about step %1 with `code` and a [link](https://example.com/%1)").arg(extra);
    return text;
}

// 2,000 messages over many days: user lines, markdown replies of mixed length and a few cards.
QList<ChatMessage> fixture(int count)
{
    QList<ChatMessage> messages;
    const QDateTime start(QDate(2025, 6, 1), QTime(9, 0), Qt::UTC);
    for (int i = 0; i < count; ++i) {
        const bool user = i % 2 == 0;
        ChatMessage message(QStringLiteral("m%1").arg(i), threadId, user ? MessageRole::user : MessageRole::assistant,
                            user ? QStringLiteral("Can you check item %1?").arg(i) : replyText(i), MessageStatus::sent,
                            start.addSecs(qint64(i) * 3 * 3600));
        if (!user && i % 97 == 1) {
            message.kind = MessageKind::calendarProposal;
            message.payload = QByteArray(R"({"status":"pending"})");
        }
        messages << message;
    }
    return messages;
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

// First paint of the pane: build, lay out, paint. Argument: the window (60 or all 2,000 grown).
void BM_ThreadPaneFirstPaint(benchmark::State &state)
{
    ensureAppearance();
    const QList<ChatMessage> messages = fixture(2000);
    const int presses = state.range(0) > 60 ? 2000 / 60 + 1 : 0;
    for (auto _ : state) {
        ThreadPane pane;
        pane.setAttribute(Qt::WA_DontShowOnScreen);
        pane.resize(paneWidth, paneHeight);
        pane.show();
        pane.setThread(benchThread(), messages);
        for (int i = 0; i < presses; ++i)
            pane.loadEarlier();
        pane.scrollArea()->verticalScrollBar()->setValue(pane.scrollArea()->verticalScrollBar()->maximum());
        paint(pane);
    }
}
BENCHMARK(BM_ThreadPaneFirstPaint)->Arg(60)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_ListViewFirstPaintFloor(benchmark::State &state)
{
    ensureAppearance();
    const QStringList texts = plainTexts(fixture(2000));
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
BENCHMARK(BM_ListViewFirstPaintFloor)->Unit(benchmark::kMillisecond);

// One scroll step (move, lay out, paint), averaged over the whole grown list.
void BM_ThreadPaneScrollStep(benchmark::State &state)
{
    ensureAppearance();
    ThreadPane pane;
    pane.setAttribute(Qt::WA_DontShowOnScreen);
    pane.resize(paneWidth, paneHeight);
    pane.show();
    pane.setThread(benchThread(), fixture(2000));
    for (int i = 0; i < 2000 / 60 + 1; ++i)
        pane.loadEarlier();
    QScrollBar *bar = pane.scrollArea()->verticalScrollBar();
    int value = 0;
    for (auto _ : state) {
        value = value >= bar->maximum() ? 0 : value + 120;
        bar->setValue(value);
        paint(pane);
    }
}
BENCHMARK(BM_ThreadPaneScrollStep)->Unit(benchmark::kMicrosecond);

void BM_ListViewScrollStepFloor(benchmark::State &state)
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
        paint(view);
    }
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

} // namespace
