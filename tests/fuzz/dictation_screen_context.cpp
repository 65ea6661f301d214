// The screen-context rules over arbitrary UTF-16 (lone surrogates, controls, joiners), as window
// titles and accessible texts of other applications may hold: a normalised line is trimmed,
// single-spaced and stable; the assembled context keeps its budget and never repeats a line; the
// hints keep theirs.
#include "tests/fuzz/FuzzInput.h"

#include "core/Services/Coding/Graphemes.h"
#include "core/Services/Dictation/DictationScreenContext.h"

#include <QSet>
#include <QStringList>

using namespace quillstead;
namespace Rules = quillstead::DictationScreenContext;

namespace {

// Turns the pieces of the input into candidate lines and puts them through three stages:
// normalising each line, assembling all of them into one context, and deriving hints and clamped
// titles from each. The stages share the same lines, so one text is tried as screen content, as a
// window title and as a recipient field. The first byte also sets the budget but is not removed
// from the data that is cut up.
QString utf16(QByteArrayView bytes)
{
    return QString(reinterpret_cast<const QChar *>(bytes.data()), bytes.size() / 2);
}

// Serves both fresh results of normalizeLine and the lines of an assembled context, so assemble
// must put out lines in their final form. An empty line passes.
void checkNormalised(const QString &line)
{
    if (line.startsWith(u' ') || line.endsWith(u' ') || line.contains(QStringLiteral("  ")))
        fuzz::fail("a normalised line is trimmed and single-spaced", line);
    if (Rules::normalizeLine(line) != line)
        fuzz::fail("normalising twice changes nothing", line);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArrayView> parts = fuzz::pieces(data, size);
    QStringList lines;
    for (const QByteArrayView part : parts)
        lines.append(utf16(part));
    // Gives 1 to 64, never zero: a first byte of 200 gives 1 + 200 % 64 = 9. Empty input uses 10.
    const qsizetype budget = size > 0 ? 1 + data[0] % 64 : 10;

    for (const QString &line : std::as_const(lines))
        checkNormalised(Rules::normalizeLine(line));

    // The first piece is both a candidate line and the text to leave out, so the exclusion meets a
    // line that equals it.
    const std::optional<QString> excluding = lines.isEmpty() ? std::nullopt : std::optional<QString>(lines.first());
    const QString context = Rules::assemble(lines, excluding, budget);
    // Splitting an empty string would still give one empty line, so an empty context is skipped.
    if (!context.isEmpty()) {
        const QStringList taken = context.split(u'\n');
        // The line breaks count against the budget too: three lines of 5, 4 and 3 characters use 2
        // + 12 = 14.
        qsizetype used = taken.size() - 1;
        QSet<QString> seen;
        for (const QString &line : taken) {
            checkNormalised(line);
            if (seen.contains(line))
                fuzz::fail("no line twice", context);
            seen.insert(line);
            // Counted in graphemes, so a letter with a combining mark costs one, not two.
            used += Graphemes::count(line);
        }
        if (used > budget)
            fuzz::fail("the context keeps its budget", context);
    }

    for (const QString &title : std::as_const(lines)) {
        for (const QString &app : {QStringLiteral("Slack"), QStringLiteral("Thunderbird")}) {
            const std::optional<QString> fromTitle = Rules::recipientHintFromWindowTitle(title, app);
            const std::optional<QString> fromField = Rules::recipientHintFromToField(title, app);
            for (const std::optional<QString> &hint : {fromTitle, fromField}) {
                // No hint at all is a valid answer; an empty one is not.
                if (hint && (hint->isEmpty() || Graphemes::count(*hint) > Rules::maxRecipientHintChars))
                    fuzz::fail("a hint is not empty and at most 80 characters", *hint);
            }
        }
        const std::optional<QString> clamped = Rules::clampLine(title, Rules::maxWindowTitleChars);
        if (clamped && (clamped->isEmpty() || Graphemes::count(*clamped) > Rules::maxWindowTitleChars))
            fuzz::fail("a clamped title is not empty and within its limit", *clamped);
        Rules::cleanSegment(title);
        Rules::usefulCharCount(title);
    }
    return 0;
}
