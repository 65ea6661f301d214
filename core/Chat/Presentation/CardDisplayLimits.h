#pragma once

// How much of a payload a card, or of a text a message, lays out. A broken or hostile server may send
// ten thousand rows or a megabyte of text; laid out whole as widgets and wrapped text, that freezes
// the thread for seconds. Cards and messages show a bounded head, say what they left out, and keep
// the message whole: sending, approving, copying and editing always use the full text.

#include <QLocale>
#include <QString>

namespace quillstead::CardDisplayLimits {

// Rows of a recipient list shown at first; each "Show more" adds as many again. Every address an
// invitation goes to is read before approving, so the page only bounds a hostile list.
inline constexpr qsizetype rowsPerPage = 50;
// Rows of a list the user looks through to pick one or read it (events, reply candidates): ten of the
// tallest stay within a screen, so "Show 10 more" is in sight.
inline constexpr qsizetype browseRowsPerPage = 10;
// A body's read form shows at most this many UTF-16 code units and lines; longer real messages
// are rare, and beyond this wrapped text costs more to lay out than a user would wait for.
inline constexpr qsizetype bodyCharacters = 10000;
inline constexpr qsizetype bodyLines = 200;
// A title, a label or a one-line field: no real one comes near this, and a card shows it whole, so it
// is bounded well below a body.
inline constexpr qsizetype titleCharacters = 1000;
inline constexpr qsizetype titleLines = 20;
// A message's text in the thread: room for a long reply or a long file of code; laid out at every
// width the window takes, so a log of megabytes is shown as this much of its head.
inline constexpr qsizetype messageCharacters = 50000;
inline constexpr qsizetype messageLines = 2000;

struct BodyHead
{
    QString shown;
    // UTF-16 code units left out.
    qsizetype omitted = 0;
    bool operator==(const BodyHead &) const = default;
};

// The head of `text` within both limits, cut after a whole line when the line limit binds and never
// inside a surrogate pair; the whole text when it fits.
BodyHead bodyHead(const QString &text);
// The same within the title limits.
BodyHead titleHead(const QString &text);
// The same within the message limits.
BodyHead messageHead(const QString &text);

// Rows of `total` shown once the user asked for `pagesAdded` more pages.
qsizetype shownRows(qsizetype total, int pagesAdded, qsizetype pageSize = rowsPerPage);

// "… and 1,234 more characters" under a cut body.
QString omittedCaption(qsizetype omitted, const QLocale &locale = QLocale());
// "Show 50 more": the rows the next press adds.
QString moreRowsLabel(qsizetype hidden, const QLocale &locale = QLocale(), qsizetype pageSize = rowsPerPage);

} // namespace quillstead::CardDisplayLimits
