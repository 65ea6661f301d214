#include "app/Chat/ComposerState.h"
#include "app/Main/Composer/ComposerTextView.h"
#include "app/Main/Composer/ComposerView.h"
#include "platform/Images/ThumbnailStore.h"
#include "ui/DesignTokens.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QImageReader>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <optional>

using namespace quillstead;

namespace {

const QString &startText()
{
    static const QString text = [] {
        QString words;
        while (words.size() < 2000)
            words += QStringLiteral("The quick brown fox jumps over the lazy dog. ");
        return words.left(2000);
    }();
    return text;
}

void typeOne(QWidget *target)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(target, &press);
    QCoreApplication::sendEvent(target, &release);
    QCoreApplication::processEvents(); // the queued height report
}

template <typename Reset>
void typeIntoPrefilled(benchmark::State &state, QWidget *target, Reset reset)
{
    int typed = 0;
    for (auto _ : state) {
        if (++typed == 500) {
            state.PauseTiming();
            reset();
            typed = 0;
            state.ResumeTiming();
        }
        typeOne(target);
    }
}

// Keystrokes into `edit` shown at the composer's text width, filled with the start text by `fill`.
template <typename Fill>
void typeIntoTextWidthEdit(benchmark::State &state, QPlainTextEdit &edit, Fill fill)
{
    edit.resize(640 - 2 * 22 - 2 * 14 - 2 * 30 - 6 - 2 * 10, 140);
    edit.show();
    auto reset = [&] {
        fill(startText());
        edit.moveCursor(QTextCursor::End);
        QCoreApplication::processEvents();
    };
    reset();
    typeIntoPrefilled(state, &edit, reset);
}

// One keystroke into a composer holding 2,000 characters: the edit, the binding to the composer
// state, the placeholder and send-button refresh, and the height measurement with its report.
void BM_ComposerKeystroke(benchmark::State &state)
{
    AppFont::registerFonts(); // the application's faces, registered once, as at start-up
    ComposerState composer;
    ComposerView view;
    QObject::connect(&view, &ComposerView::textEdited, &composer, &ComposerState::setText);
    QObject::connect(&composer, &ComposerState::textChanged, &view, [&] { view.setText(composer.text()); });
    view.resize(640, 200);
    view.show();
    auto reset = [&] {
        composer.setText(startText());
        view.textView()->moveCursor(QTextCursor::End);
        QCoreApplication::processEvents();
    };
    reset();
    typeIntoPrefilled(state, view.textView(), reset);
}
BENCHMARK(BM_ComposerKeystroke);

// A keystroke into a bare plain-text edit of the composer's text width.
void bareKeystroke(benchmark::State &state, const std::optional<QFont> &font)
{
    AppFont::registerFonts();
    QPlainTextEdit edit;
    if (font)
        edit.setFont(*font);
    typeIntoTextWidthEdit(state, edit, [&](const QString &text) { edit.setPlainText(text); });
}

// The floor: the same keystroke into a bare plain-text edit in the default font.
void BM_BarePlainTextKeystroke(benchmark::State &state)
{
    bareKeystroke(state, std::nullopt);
}
BENCHMARK(BM_BarePlainTextKeystroke);

// The same floor in the composer's font: what shaping the text costs before anything of ours runs.
void BM_BarePlainTextKeystrokeComposerFont(benchmark::State &state)
{
    bareKeystroke(state, AppFont::geist(14));
}
BENCHMARK(BM_BarePlainTextKeystrokeComposerFont);

// The text view alone, without the composer around it or the binding.
void BM_ComposerTextViewKeystroke(benchmark::State &state)
{
    AppFont::registerFonts();
    ComposerTextView edit;
    typeIntoTextWidthEdit(state, edit, [&](const QString &text) { edit.setText(text); });
}
BENCHMARK(BM_ComposerTextViewKeystroke);

const QString &photoPath()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        QImage photo(6000, 4000, QImage::Format_RGB32);
        QPainter painter(&photo);
        QLinearGradient gradient(0, 0, 6000, 4000);
        gradient.setColorAt(0, QColor(30, 90, 160));
        gradient.setColorAt(1, QColor(230, 180, 60));
        painter.fillRect(photo.rect(), gradient);
        for (int i = 0; i < 400; ++i)
            painter.fillRect((i * 7919) % 6000, (i * 104729) % 4000, 120, 80, QColor::fromHsv(i % 360, 160, 200));
        painter.end();
        const QString file = dir.filePath(QStringLiteral("photo.jpg"));
        photo.save(file, "jpeg", 85);
        return file;
    }();
    return path;
}

// An uncached 640-pixel thumbnail through the store: the key, the worker hop, the scaled decode and
// the display conversion.
void BM_ThumbnailStoreUncached(benchmark::State &state)
{
    const QString path = photoPath();
    ThumbnailStore store(0); // caches nothing
    for (auto _ : state) {
        std::optional<ThumbnailStore::Thumbnail> thumbnail = QCoro::waitFor(store.thumbnail(path, 640));
        benchmark::DoNotOptimize(thumbnail);
    }
}
BENCHMARK(BM_ThumbnailStoreUncached)->Unit(benchmark::kMillisecond);

// The floor: a bare reader scaling while it decodes.
void BM_ThumbnailBareScaledReader(benchmark::State &state)
{
    const QString path = photoPath();
    for (auto _ : state) {
        QImageReader reader(path);
        reader.setScaledSize(reader.size().scaled(640, 640, Qt::KeepAspectRatio));
        QImage image = reader.read();
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_ThumbnailBareScaledReader)->Unit(benchmark::kMillisecond);

// For comparison: decoding the whole picture.
void BM_ThumbnailFullDecode(benchmark::State &state)
{
    const QString path = photoPath();
    for (auto _ : state) {
        QImageReader reader(path);
        QImage image = reader.read();
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_ThumbnailFullDecode)->Unit(benchmark::kMillisecond);

} // namespace
