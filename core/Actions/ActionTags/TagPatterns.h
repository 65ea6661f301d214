#pragma once

#include "core/Actions/ActionTags/ActionTagGrammar.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

namespace quillstead {

// Every action-tag pattern, compiled once per process. Patterns run with Unicode properties, so
// \w, \b and \s follow Unicode as the tag grammar expects; ranges are UTF-16 offsets. A lone
// surrogate makes the engine match nothing in the whole text: every pass replaces them where the
// reply comes in (Utf16::replaceLoneSurrogates), and the helpers below match on such a copy too
// (same length, so their ranges hold for the text as given).
namespace TagPatterns {

// The compiled pattern (UseUnicodePropertiesOption added to the options). A pattern that does
// not compile comes back invalid and is not kept; callers skip their step then. Any thread.
QRegularExpression cached(const QString &pattern, QRegularExpression::PatternOptions options = {});

inline QRegularExpression anyCase(const QString &pattern)
{
    return cached(pattern, QRegularExpression::CaseInsensitiveOption);
}

using Reading = ActionTagGrammar::Reading;

// Every match in text order whose start the reading counts (a match in quoted text or code is
// passed over and the search goes on inside it); none for an invalid pattern. Passes that replace
// blocks walk these from the last to the first, so earlier ranges stay valid.
QList<QRegularExpressionMatch> allMatches(const QRegularExpression &pattern, const QString &text,
                                          Reading reading = Reading::reply);

// One element: an opening tag, its content and the first closing tag after the opening.
struct TagBlock
{
    QRegularExpressionMatch opening;
    qsizetype start = 0;      // the "<" of the opening
    qsizetype innerStart = 0; // just past the opening
    qsizetype innerEnd = 0;   // the "<" of the closing tag
    qsizetype end = 0;        // just past the closing tag

    qsizetype length() const { return end - start; }
    QStringView inner(const QString &text) const { return QStringView(text).sliced(innerStart, innerEnd - innerStart); }
};

// The blocks a global match of `opening` + "[\s\S]*?" + closing would find, in text order, without
// running the expression engine over the content: its step limit would make a block of some
// megabytes (a file in base64) silently match nothing. `closing` is the closing tag for an opening.
// An opening the reading does not count opens no block.
QList<TagBlock> blocks(const QString &text, const QRegularExpression &opening,
                       const std::function<QString(const QRegularExpressionMatch &)> &closing,
                       Qt::CaseSensitivity closingCase, Reading reading = Reading::reply);
// Blocks of one tag name: an opening matched by `opening`, closed by "</tag>".
QList<TagBlock> blocks(const QString &text, const QRegularExpression &opening, const QString &tag,
                       Qt::CaseSensitivity closingCase, Reading reading = Reading::reply);

// The text with every block replaced by `with`.
QString replaced(const QString &text, const QList<TagBlock> &found, const QString &with);

// The names of `names` that some "<" in the text is followed by, compared case-folded: a cheap
// superset of the names a pattern starting "<name" ignoring letter case can match, so a pass can
// skip the names that cannot be there. One linear scan.
QStringList openedAmong(const QString &text, const QStringList &names);

} // namespace TagPatterns

} // namespace quillstead
