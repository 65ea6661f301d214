// A streamed reply split into agent runs, fed as arbitrary delta sequences (the first byte of the
// input picks the cut), with every view the chat shows read after each delta and compared with a
// plain reading of the whole run: the accumulator keeps its views incrementally, and no cut of the
// same text may change what they say.
#include "tests/fuzz/FuzzInput.h"

#include "core/Chat/Transport/StreamRunAccumulator.h"
#include "core/Chat/Transport/TurnBodyPolicy.h"
#include "core/Services/Coding/HorizontalSpace.h"
#include "core/Services/Coding/Utf16.h"

#include <QHash>
#include <QRegularExpression>

using namespace quillstead;

namespace {

// The whole-run readings, written for clarity rather than speed.
namespace plain {

qsizetype lastFinalMarker(const QString &run)
{
    return run.lastIndexOf(StreamRunAccumulator::finalMarker);
}

QString finalBody(const QString &run)
{
    const qsizetype marker = lastFinalMarker(run);
    return (marker >= 0 ? run.mid(marker + StreamRunAccumulator::finalMarker.size()) : run).trimmed();
}

bool hasUnclosedTag(const QString &run)
{
    if (!run.contains(u'<'))
        return false;
    // As every pattern over reply text reads it: a lone surrogate half is U+FFFD.
    const QString text = Utf16::replacingLoneSurrogates(run);
    static const QRegularExpression opening(QStringLiteral(R"(<([A-Za-z_][A-Za-z0-9_]*)\b[^>]*>)"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    QHash<QString, int> openings;
    // Read as the chat reads replies: a lone surrogate must not blind the expression.
    auto matches = opening.globalMatch(Utf16::replacingLoneSurrogates(text));
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        if (!match.captured(0).endsWith(QLatin1String("/>")))
            ++openings[match.captured(1).toLower()];
    }
    const QString lowered = text.toLower();
    for (auto it = openings.cbegin(); it != openings.cend(); ++it) {
        if (it.value() > lowered.count(QStringLiteral("</") + it.key() + u'>'))
            return true;
    }
    const qsizetype lastOpen = text.lastIndexOf(u'<');
    if (text.indexOf(u'>', lastOpen + 1) >= 0)
        return false;
    if (lastOpen + 1 == text.size())
        return true;
    const QChar first = text.at(lastOpen + 1);
    return first.isLetter() || first == u'_' || first == u'/';
}

std::optional<QString> statusLine(const QString &run)
{
    if (lastFinalMarker(run) >= 0)
        return std::nullopt;
    QString text = run;
    for (qsizetype n = std::min<qsizetype>(6, text.size()); n >= 1; --n) {
        if (text.endsWith(StreamRunAccumulator::finalMarker.left(n))) {
            text.chop(n);
            break;
        }
    }
    if (hasUnclosedTag(text))
        return std::nullopt;
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const QStringView line = trimHorizontal(lines[i]);
        if (line.isEmpty())
            continue;
        const QChar first = line.front();
        if (first == u'<' || first == u'{' || first == u'[' || first == u'"' || first == u'`')
            continue;
        return line.trimmed().toString();
    }
    return std::nullopt;
}

} // namespace plain

QString quoted(const QString &text)
{
    QString out;
    for (const QChar ch : text)
        out += ch.unicode() < 0x20 || ch.unicode() > 0x7e
            ? QStringLiteral("\\u%1").arg(ch.unicode(), 4, 16, QChar(u'0'))
            : QString(ch);
    return out;
}

void check(const StreamRunAccumulator &accumulator)
{
    const QString &run = accumulator.current();
    if (accumulator.finalBody() != plain::finalBody(run))
        fuzz::fail("the final body differs from a reading of the whole run", quoted(run));
    const std::optional<QString> status = accumulator.statusLine();
    if (status != plain::statusLine(run))
        fuzz::fail("the status line differs from a reading of the whole run",
                   quoted(run) + QStringLiteral("\nread: ") + quoted(status.value_or(QStringLiteral("(none)")))
                       + QStringLiteral("\nwhole: ")
                       + quoted(plain::statusLine(run).value_or(QStringLiteral("(none)"))));
    if (accumulator.sawFinal() != (plain::lastFinalMarker(run) >= 0))
        fuzz::fail("the marker is seen differently from a reading of the whole run", quoted(run));
}

// The same bytes read one unit per byte, with the top values standing for what UTF-8 decoding
// never yields: surrogate halves (paired or lone, and split between deltas) and the Kelvin sign,
// which lower-cases to "k".
QString unitsOf(QByteArrayView piece)
{
    QString out;
    out.reserve(piece.size());
    for (const char byte : piece) {
        const auto value = static_cast<unsigned char>(byte);
        if (value >= 0xF8)
            out.append(QChar(char16_t(0xDE00)));
        else if (value >= 0xF0)
            out.append(QChar(value & 1 ? char16_t(0xD835) : char16_t(0xD83D)));
        else if (value == 0xEF)
            out.append(QChar(char16_t(0x212A)));
        else
            out.append(QChar(char16_t(value)));
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    StreamRunAccumulator accumulator;
    StreamRunAccumulator units;
    QString all;
    QString allUnits;
    for (const QByteArrayView piece : fuzz::pieces(data, size)) {
        const QString delta = QString::fromUtf8(piece);
        all += delta;
        accumulator.appendDelta(delta);
        check(accumulator);
        const QString unitDelta = unitsOf(piece);
        allUnits += unitDelta;
        units.appendDelta(unitDelta);
        check(units);
    }
    if (StreamRunAccumulator::hasUnclosedTag(allUnits) != plain::hasUnclosedTag(allUnits))
        fuzz::fail("an unclosed tag is judged differently from a reading of the whole text", quoted(allUnits));
    // Nothing fed is lost: the runs and the one still streaming are the text, cut at boundaries.
    const QString joined = (accumulator.completedSegments() + QStringList{accumulator.current()})
                               .join(StreamRunAccumulator::runBoundary);
    if (joined != all)
        fuzz::fail("the runs lose text that was fed", all.left(500));
    if (StreamRunAccumulator::hasUnclosedTag(all) != plain::hasUnclosedTag(all))
        fuzz::fail("an unclosed tag is judged differently from a reading of the whole text", quoted(all));

    const QString interception = TurnBodyPolicy::interceptionInput(accumulator);
    (void)TurnBodyPolicy::visibleBody(interception, {accumulator.finalBody()});
    for (const QString &block : StreamRunAccumulator::tagBlocks(all))
        (void)StreamRunAccumulator::supersedeKey(block);
    return 0;
}
