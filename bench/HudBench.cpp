#include "app/HUD/HudController.h"
#include "app/HUD/HudPanel.h"
#include "app/HUD/HudSmallViews.h"
#include "app/Services/Voice/EscapeHotkey.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Config/SharedInstance.h"
#include "platform/Input/GlobalKeySource.h"
#include "ui/DesignTokens.h"
#include "ui/OpacityFade.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <memory>

using namespace quillstead;

namespace {

// Partial transcripts as a live recognizer sends them: each one a few words longer.
const QStringList &partials()
{
    static const QStringList words
        = QStringLiteral("remind me to call the dentist tomorrow morning and then send Sam the deck before the review")
              .split(QLatin1Char(' '));
    static const QStringList texts = [] {
        QStringList out;
        QString text;
        for (const QString &word : words) {
            text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + word;
            out << text;
        }
        return out;
    }();
    return texts;
}

// Steady state: the card's entrance (an opacity effect for 0.32 s) is over, as it is after the
// first frames of a real turn; the benchmark runs no event loop to end it.
struct Panel
{
    Transitions landed{false};
    SharedInstance<Transitions>::ScopedOverride noEntrance{&landed};
    NullGlobalKeySource keys;
    EscapeHotkey escape{keys, Clock::shared()};
    std::unique_ptr<HudController> hud;

    Panel()
    {
        HudController::Dependencies deps;
        deps.escape = &escape;
        deps.recordError = [](const QString &, const std::optional<ClientLogContext> &) {};
        deps.openMain = [] {};
        hud = std::make_unique<HudController>(std::move(deps));
    }
};

void paintWindow(QWidget &window, QImage &image)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    window.render(&image);
}

// A partial transcript while listening: the entry point, its layout and the panel's next paint.
void BM_HudPartialTranscript(benchmark::State &state)
{
    Panel panel;
    panel.hud->showListening();
    QImage image(HudController::panelWidth, 96, QImage::Format_ARGB32_Premultiplied);
    const QStringList &texts = partials();
    qsizetype i = 0;
    for (auto _ : state) {
        panel.hud->updateTranscript(texts[i++ % 8]); // stays on one line: the steady-speech case
        paintWindow(*panel.hud->panel(), image);
    }
}
BENCHMARK(BM_HudPartialTranscript)->Unit(benchmark::kMicrosecond);

// The floor: a label's text set in a bare frameless window of the panel's size, then painted.
void BM_HudPartialTranscriptFloor(benchmark::State &state)
{
    QWidget window(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    window.setAttribute(Qt::WA_TranslucentBackground);
    window.resize(HudController::panelWidth, 96);
    auto *layout = new QVBoxLayout(&window);
    auto *label = new QLabel(&window);
    label->setFont(AppFont::system(13));
    label->setWordWrap(true);
    layout->addWidget(label);
    window.show();
    QImage image(HudController::panelWidth, 96, QImage::Format_ARGB32_Premultiplied);
    const QStringList &texts = partials();
    qsizetype i = 0;
    for (auto _ : state) {
        label->setText(texts[i++ % 8]);
        paintWindow(window, image);
    }
}
BENCHMARK(BM_HudPartialTranscriptFloor)->Unit(benchmark::kMicrosecond);

// One waveform frame: the widget's paint of its 14 bars for the clock's time.
void BM_HudWaveformFrame(benchmark::State &state)
{
    Waveform waveform(Clock::shared());
    waveform.setLevel(0.6f);
    QImage image(74, 18, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        waveform.render(&image);
    }
}
BENCHMARK(BM_HudWaveformFrame)->Unit(benchmark::kMicrosecond);

// The floor: 14 rounded bars of fixed heights painted directly.
void BM_HudWaveformFrameFloor(benchmark::State &state)
{
    QImage image(74, 18, QImage::Format_ARGB32_Premultiplied);
    const QColor bar = QColor::fromRgbF(1, 1, 1, 0.85f);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(bar);
        for (int i = 0; i < 14; ++i) {
            const qreal h = 4 + (i * 7) % 14;
            painter.drawRoundedRect(QRectF(i * 5.5, (18 - h) / 2, 2.5, h), 1.25, 1.25);
        }
    }
}
BENCHMARK(BM_HudWaveformFrameFloor)->Unit(benchmark::kMicrosecond);

// A mode change from listening to an approval card, to its painted frame.
void BM_HudListeningToApproval(benchmark::State &state)
{
    Panel panel;
    const HudApprovalRequest request = HudEmailApproval{
        QStringLiteral("m"),
        QStringLiteral("Reply to Oskar Brandt · Email"),
        QStringLiteral("Re: Q3 numbers"),
        QStringLiteral("Thanks — the numbers look right. I'll send the final deck before Thursday's review."),
        true,
        std::nullopt,
        QStringLiteral("Sam Lee"),
        QStringLiteral("sam@work.example")};
    QImage image(HudController::panelWidth, 540, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        panel.hud->showListening();
        panel.hud->showApproval(request);
        paintWindow(*panel.hud->panel(), image);
    }
}
BENCHMARK(BM_HudListeningToApproval)->Unit(benchmark::kMicrosecond);

} // namespace
