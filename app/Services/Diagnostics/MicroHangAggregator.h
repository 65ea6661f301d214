#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <utility>

namespace quillstead {

// Turns sampled main-thread stacks of short stalls into one-line signatures, counts stalls per
// signature within a window, ranks them by the time they cost and renders the window for the daily
// performance file. Decides which stalls get their full stack written: the first of each signature,
// for at most 40 signatures per run. No locking of its own: the hang monitor guards it.
struct MicroHangAggregator
{
    static constexpr int maxSeenSignatures = 40;
    static constexpr int reportedSignatures = 8;

    struct Frame
    {
        QString image;  // file name of the loaded image holding the address, or "?"
        QString symbol; // demangled symbol, or "?"
        bool operator==(const Frame &) const = default;
    };

    struct Entry
    {
        int count = 0;
        double totalMs = 0;
        double maxMs = 0;
        bool operator==(const Entry &) const = default;
    };

    QHash<QString, Entry> entries; // the current window, per signature
    QSet<QString> seenSignatures;  // stacks handed out for writing this run; never cleared
    int totalCount = 0;
    double totalMs = 0;

    // System and language-runtime images passed over when a framework frame is sought.
    static bool isRuntimeImage(const QString &image);
    // The application's own images (the executable and the test programs).
    static bool isApplicationImage(const QString &image);

    // Innermost frame first: the first application frame's symbol; else "framework:<image> <symbol>"
    // for the first image that is neither runtime nor unknown; else "unknown:<image> <symbol>" of the
    // innermost frame; "empty-stack" for no frames.
    static QString signature(const QList<Frame> &frames);
    // The short form of a demangled symbol: without specialisation and closure prefixes, arguments
    // and conformance suffix.
    static QString trimmed(QString symbol);

    // Counts one stall; true when the caller is to write this stall's full stack.
    bool ingest(const QString &signature, double stallMs);
    // Up to `limit` signatures by total time (descending), then text.
    QList<std::pair<QString, Entry>> ranked(int limit) const;
    // "microhangs>60ms n=5 total=412ms" and one line per ranked signature; none without stalls.
    QStringList reportLines(double thresholdMs) const;
    // Opens a new window; the seen signatures stay.
    void resetWindow();
};

} // namespace quillstead
