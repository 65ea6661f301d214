/*
 * Reduces the sampled stack of each stall to a short text key and keeps a count, a total and a
 * maximum per key for the current window. A caller passes the frames to signature(), which cleans
 * symbols through trimmed(), then hands the key to ingest(), whose result says whether the full
 * stack should be written. reportLines() renders the window through ranked(), and resetWindow()
 * empties it afterwards, so the report has to be taken before the reset. The set of seen
 * signatures outlives the windows and caps how many stacks are written.
 */
#include "app/Services/Diagnostics/MicroHangAggregator.h"

#include <algorithm>

namespace quillstead {

namespace {

// The C library, the loader, the C++ runtime and Qt: a stall inside them says nothing by itself
// about who caused it.
const QSet<QString> &runtimeImageNames()
{
    // Built on the first call and shared from then on. Lookups compare the whole file name,
    // version suffix included, so a library with another suffix counts as a framework image.
    static const QSet<QString> names = {
        QStringLiteral("libc.so.6"),
        QStringLiteral("libm.so.6"),
        QStringLiteral("libpthread.so.0"),
        QStringLiteral("libdl.so.2"),
        QStringLiteral("librt.so.1"),
        QStringLiteral("ld-linux-x86-64.so.2"),
        QStringLiteral("ld-linux-aarch64.so.1"),
        QStringLiteral("linux-vdso.so.1"),
        QStringLiteral("libglib-2.0.so.0"),
        QStringLiteral("libstdc++.so.6"),
        QStringLiteral("libgcc_s.so.1"),
    };
    return names;
}

// A prefix rather than a list, so each Qt module library matches, libQt6Core.so.6 as well as
// libQt6Widgets.so.6.
const QString qtImagePrefix = QStringLiteral("libQt6");

} // namespace

bool MicroHangAggregator::isRuntimeImage(const QString &image)
{
    return runtimeImageNames().contains(image) || image.startsWith(qtImagePrefix);
}

bool MicroHangAggregator::isApplicationImage(const QString &image)
{
    // The prefix test ignores case and accepts any suffix, so an image named "quillstead-tests"
    // counts as the application too.
    return image.startsWith(QLatin1String("quillstead"), Qt::CaseInsensitive);
}

QString MicroHangAggregator::signature(const QList<Frame> &frames)
{
    if (frames.isEmpty())
        return QStringLiteral("empty-stack");
    // An application frame wins even when library frames lie further in. With libc.so.6 innermost,
    // then libsqlite3.so.0, then quillstead with "ChatStore::list(int)", the result is
    // "ChatStore::list", so stalls group by the application code that led to them.
    for (const Frame &frame : frames) {
        if (isApplicationImage(frame.image))
            return trimmed(frame.symbol);
    }
    for (const Frame &frame : frames) {
        // Both spellings of an unknown image are passed over; otherwise an unresolved frame would
        // hide a named library further out.
        if (!isRuntimeImage(frame.image) && frame.image != QLatin1String("?") && frame.image != QLatin1String("???"))
            return QStringLiteral("framework:") + frame.image + QLatin1Char(' ') + trimmed(frame.symbol);
    }
    const Frame &innermost = frames.first();
    // Reached when the stack holds nothing but runtime and unknown images. The innermost frame
    // still separates one such stall from another.
    return QStringLiteral("unknown:") + innermost.image + QLatin1Char(' ') + trimmed(innermost.symbol);
}

QString MicroHangAggregator::trimmed(QString symbol)
{
    static const QLatin1String specialisations[] = {
        QLatin1String("function signature specialization <"),
        QLatin1String("generic specialization <"),
    };
    static const QLatin1String prefixes[] = {
        QLatin1String("merged "),
        QLatin1String("partial apply forwarder for "),
        QLatin1String("protocol witness for "),
        QLatin1String("specialized "),
        QLatin1String("closure #1 in "),
        QLatin1String("closure #2 in "),
    };
    static const QLatin1String ofMarker("> of ");

    // Wrappers can be nested in any order, so passes repeat until one changes nothing. "merged
    // closure #1 in Foo.bar(Int)" loses both prefixes in the first pass, the second finds nothing
    // more, and the cut at the parenthesis below leaves "Foo.bar". Each change shortens the text,
    // so the loop ends.
    for (bool changed = true; changed;) {
        const QString before = symbol;
        for (const QLatin1String specialisation : specialisations) {
            const qsizetype of = symbol.indexOf(ofMarker);
            // The marker is required as well as the prefix: without it there is no telling where
            // the wrapped symbol begins, and the text stays whole.
            if (symbol.startsWith(specialisation) && of >= 0)
                symbol = symbol.mid(of + ofMarker.size());
        }
        for (const QLatin1String prefix : prefixes) {
            if (symbol.startsWith(prefix))
                symbol.remove(0, prefix.size());
        }
        changed = symbol != before;
    }
    if (const qsizetype paren = symbol.indexOf(QLatin1Char('(')); paren >= 0)
        symbol.truncate(paren);
    if (const qsizetype conformance = symbol.indexOf(QLatin1String(" in conformance ")); conformance >= 0)
        symbol.truncate(conformance);

    const auto isBlank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    qsizetype begin = 0;
    qsizetype end = symbol.size();
    while (begin < end && isBlank(symbol.at(begin)))
        ++begin;
    while (end > begin && isBlank(symbol.at(end - 1)))
        --end;
    return symbol.mid(begin, end - begin);
}

bool MicroHangAggregator::ingest(const QString &signature, double stallMs)
{
    // A signature new to this window starts from a zeroed entry.
    Entry &entry = entries[signature];
    entry.count += 1;
    entry.totalMs += stallMs;
    entry.maxMs = std::max(entry.maxMs, stallMs);
    totalCount += 1;
    totalMs += stallMs;
    // The stall has been counted by now, so reaching the cap stops further stacks from being
    // written but loses no statistics.
    if (seenSignatures.contains(signature) || seenSignatures.size() >= maxSeenSignatures)
        return false;
    seenSignatures.insert(signature);
    return true;
}

QList<std::pair<QString, MicroHangAggregator::Entry>> MicroHangAggregator::ranked(int limit) const
{
    QList<std::pair<QString, Entry>> pairs;
    pairs.reserve(entries.size());
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it)
        pairs.append({it.key(), it.value()});
    // Hash iteration order is arbitrary, so equal totals fall back to the text, which is unique
    // per entry and makes the order repeatable.
    std::sort(pairs.begin(), pairs.end(), [](const auto &a, const auto &b) {
        if (a.second.totalMs != b.second.totalMs)
            return a.second.totalMs > b.second.totalMs;
        return a.first < b.first;
    });
    // A negative limit is raised to zero here and gives an empty list.
    if (pairs.size() > limit)
        pairs.resize(std::max(limit, 0));
    return pairs;
}

QStringList MicroHangAggregator::reportLines(double thresholdMs) const
{
    QStringList lines;
    if (totalCount < 1)
        return lines;
    // These totals cover the whole window, so they can exceed the sum of the lines below, which
    // stop at reportedSignatures.
    lines.append(QString::asprintf("microhangs>%.0fms n=%d total=%.0fms", thresholdMs, totalCount, totalMs));
    for (const auto &[signature, entry] : ranked(reportedSignatures)) {
        lines.append(QString::asprintf("  %s n=%d total=%.0fms max=%.0fms", qUtf8Printable(signature), entry.count,
                                       entry.totalMs, entry.maxMs));
    }
    return lines;
}

void MicroHangAggregator::resetWindow()
{
    // QHash::clear() would give its storage back; the next window likely holds the same signatures.
    for (auto it = entries.begin(); it != entries.end();)
        it = entries.erase(it);
    // Both totals go with the entries: reportLines() takes totalCount as its sign that the window
    // has stalls.
    totalCount = 0;
    totalMs = 0;
}

} // namespace quillstead
