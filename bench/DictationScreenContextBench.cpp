// The screen context is assembled from up to 2,500 lines of a window walk while the user waits
// for a dictation: it must cost no more than twice normalising each line (its floor).

#include "core/Services/Dictation/DictationScreenContext.h"

#include <QStringList>
#include <benchmark/benchmark.h>

using namespace quillstead;

namespace {

constexpr int lineCount = 2'500;

// What a mail or chat window's walk yields: short labels, repeated buttons, message lines with an
// accent or an emoji now and then.
QStringList walkLines()
{
    const QStringList samples = {
        QStringLiteral("Inbox"),
        QStringLiteral("  Reply   "),
        QStringLiteral("Ana Souza\n10:42"),
        QStringLiteral("Could you review the plan before Friday? The numbers changed."),
        QStringLiteral("Caf\u00E9 at 3 \U0001F44D"),
        QStringLiteral("Archive"),
        QStringLiteral("Meeting notes \u2013 Q3 roadmap, hiring, the offsite"),
        QStringLiteral("x"),
    };
    QStringList lines;
    lines.reserve(lineCount);
    for (int i = 0; i < lineCount; ++i)
        lines.append(samples.at(i % samples.size()) + (i % 3 == 0 ? QString::number(i) : QString()));
    return lines;
}

void BM_ScreenContextAssemble(benchmark::State &state)
{
    const QStringList lines = walkLines();
    const std::optional<QString> focused = QStringLiteral("Thanks Ana, I will look at it today");
    for (auto _ : state)
        benchmark::DoNotOptimize(DictationScreenContext::assemble(lines, focused, 1'000'000));
}
BENCHMARK(BM_ScreenContextAssemble);

// The floor: normalising every line once, the least any assembly must do.
void BM_ScreenContextNormalizeEachLine(benchmark::State &state)
{
    const QStringList lines = walkLines();
    for (auto _ : state) {
        for (const QString &line : lines)
            benchmark::DoNotOptimize(DictationScreenContext::normalizeLine(line));
    }
}
BENCHMARK(BM_ScreenContextNormalizeEachLine);

} // namespace
