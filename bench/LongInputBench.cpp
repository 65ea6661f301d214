#include "app/Main/Composer/ComposerTextView.h"
#include "app/Main/Composer/ComposerView.h"
#include "app/Main/Thread/MessageCopyText.h"
#include "app/Main/Thread/ThreadPane.h"
#include "bench/AgainstFloor.h"
#include "core/Chat/Composer/PasteClassifier.h"
#include "core/Chat/Presentation/CardDisplayLimits.h"
#include "ui/DesignTokens.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QImage>
#include <QMimeData>
#include <QPlainTextEdit>

#include <benchmark/benchmark.h>

#include <memory>

using namespace quillstead;

namespace {

constexpr qsizetype megabyte = 1 << 20;

// A log pasted whole: lines of words as a person copies them out of a terminal, no links (a link's
// card would fetch its page).
QString logText(qsizetype length)
{
    const QString line = QStringLiteral("request served in 12ms by worker 7, queue empty, cache miss\n");
    QString text = line.repeated(length / line.size() + 1);
    text.truncate(length);
    return text;
}

void ensureFonts()
{
    static const bool done = [] {
        AppFont::registerFonts();
        return true;
    }();
    (void)done;
}

// Milliseconds from the paste to its first paint.
double pasteInto(QPlainTextEdit &edit, const QString &text)
{
    auto *mime = new QMimeData; // owned by the clipboard
    mime->setText(text);
    QApplication::clipboard()->setMimeData(mime);
    QElapsedTimer timer;
    timer.start();
    edit.paste();
    QCoreApplication::processEvents();
    edit.viewport()->repaint();
    return timer.nsecsElapsed() / 1e6;
}

// A pasted log of 1, 4 or 20 MB against the longest text the composer still takes, pasted into a
// bare text edit: over that length the paste goes as a file, so it costs little more than the
// floor whatever its size (the text is still read off the clipboard and encoded once).
void BM_LongPasteAgainstBareEdit(benchmark::State &state)
{
    ensureFonts();
    const QString longest = logText(PasteClassifier::longTextCharacters);
    const QString pasted = logText(state.range(0) * megabyte);
    const auto floor = [&] {
        QPlainTextEdit edit;
        edit.setAttribute(Qt::WA_DontShowOnScreen);
        edit.setFont(AppFont::geist(14));
        edit.resize(480, 140);
        edit.show();
        QCoreApplication::processEvents();
        return pasteInto(edit, longest);
    };
    const auto composer = [&] {
        ComposerView view;
        view.setAttribute(Qt::WA_DontShowOnScreen);
        view.resize(640, 200);
        view.show();
        QCoreApplication::processEvents();
        const double ms = pasteInto(*view.textView(), pasted);
        if (!view.text().isEmpty())
            state.SkipWithError("the paste went into the composer");
        return ms;
    };
    bench::againstFloor(state, floor, composer, 10, QStringLiteral("pasting %1 MB").arg(state.range(0)),
                        QStringLiteral("pasting the longest text the composer takes into a bare edit"));
}
BENCHMARK(BM_LongPasteAgainstBareEdit)
    ->Arg(1)
    ->Arg(4)
    ->Arg(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

constexpr int paneWidth = 880;
constexpr int paneHeight = 900;

ChatSession benchThread()
{
    ChatSession thread;
    thread.id = QStringLiteral("bench-long");
    thread.title = QStringLiteral("Long");
    return thread;
}

// Milliseconds from opening a pane on the one message to its first paint; the pane is closed after.
double openAndPaint(const ChatMessage &message)
{
    static QImage canvas(paneWidth, paneHeight, QImage::Format_ARGB32_Premultiplied);
    QElapsedTimer timer;
    timer.start();
    auto pane = std::make_unique<ThreadPane>();
    pane->setAttribute(Qt::WA_DontShowOnScreen);
    pane->resize(paneWidth, paneHeight);
    pane->show();
    pane->setThread(benchThread(), QList<ChatMessage>{message});
    QCoreApplication::processEvents();
    pane->render(&canvas);
    return timer.nsecsElapsed() / 1e6;
}

// A thread whose one message is a log of 1, 4 or 20 MB, the person's own (1) or a reply, opened and
// painted, against the same thread with a message as long as the head a thread shows: past that
// head a message is only read through a few times (its length for the scroll, its markup for
// display), never laid out, so even 20 MB may cost at most four times the floor.
void BM_LongMessageAgainstItsHead(benchmark::State &state)
{
    ensureFonts();
    const MessageRole role = state.range(1) ? MessageRole::user : MessageRole::assistant;
    const auto message = [&](const QString &body) {
        return ChatMessage(QStringLiteral("m"), benchThread().id, role, body, MessageStatus::sent,
                           QDateTime(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC));
    };
    const ChatMessage head = message(logText(CardDisplayLimits::messageCharacters));
    const ChatMessage whole = message(logText(state.range(0) * megabyte));
    bench::againstFloor(
        state, [&] { return openAndPaint(head); }, [&] { return openAndPaint(whole); }, 4,
        QStringLiteral("a thread showing a message of %1 MB").arg(state.range(0)),
        QStringLiteral("a thread showing its head alone"));
}
BENCHMARK(BM_LongMessageAgainstItsHead)
    ->Args({1, 1})
    ->Args({4, 1})
    ->Args({20, 1})
    ->Args({4, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// "Copy message" on a reply that is a log of 4 or 20 MB (the text the clipboard gets: the reply's
// action tags and markup taken out) against the least a walk over its lines does: splitting it,
// trimming each line and joining them again. The reply is read through once for its tags and each
// line tried for a few marks, so at most sixteen times the floor; compiling the patterns once a line
// took over a thousand times.
void BM_CopyLongMessageAgainstLineWalk(benchmark::State &state)
{
    const QString body = logText(state.range(0) * megabyte);
    const auto floor = [&] {
        QElapsedTimer timer;
        timer.start();
        QStringList lines = body.split(u'\n');
        for (QString &line : lines)
            line = line.trimmed();
        benchmark::DoNotOptimize(lines.join(u'\n'));
        return timer.nsecsElapsed() / 1e6;
    };
    const auto copy = [&] {
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(
            MessageCopyText::plainText(MessageKind::text, MessageRole::assistant, MessageStatus::sent, body));
        return timer.nsecsElapsed() / 1e6;
    };
    bench::againstFloor(state, floor, copy, 16, QStringLiteral("copying a reply of %1 MB").arg(state.range(0)),
                        QStringLiteral("a walk over its lines"));
}
BENCHMARK(BM_CopyLongMessageAgainstLineWalk)
    ->Arg(4)
    ->Arg(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
