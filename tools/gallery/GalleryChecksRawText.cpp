/*
 * Finds wording meant for machines or developers in the texts a widget tree shows. rawTexts goes
 * through the widgets from shownWidgets and the labelled texts readTexts gives for each, and tries
 * every text that is neither empty nor the person's own against the list in rawMarks. The first
 * mark that matches makes the finding, which quotes both the matched part and the whole text.
 */
#include "tools/gallery/GalleryChecks.h"
#include "tools/gallery/GalleryChecksGeometry.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextEdit>

#include <optional>

namespace quillstead::gallery {

namespace {

struct RawMark
{
    // Not owned: it must point to lasting text such as a literal, since the list is kept until the
    // program ends.
    const char *what;
    QRegularExpression pattern;
};

// Each mark came back once after it was worded away; the patterns are narrow so a sentence never
// matches by chance.
const std::vector<RawMark> &rawMarks()
{
    // Built on the first call and kept, so the patterns are made once and the returned reference
    // stays valid.
    static const std::vector<RawMark> marks = [] {
        // Escaping makes the words match as they stand, anywhere in a text and in either case:
        // "Tap One" is found by "tap one".
        const auto words = [](const char *what, const char *text) {
            return RawMark{what,
                           QRegularExpression(QRegularExpression::escape(QString::fromUtf8(text)),
                                              QRegularExpression::CaseInsensitiveOption)};
        };
        // Order counts, as the caller stops at the first match. The schedule pattern wants five
        // fields with single spaces between them: "0 9 * * 1" matches, "0 9 * *" does not.
        // Patterns written out here, unlike those from words(), heed case.
        std::vector<RawMark> made{
            {"a cron schedule", QRegularExpression(QStringLiteral("(^|\\s)([\\d*/,-]+ ){4}[\\d*/,-]+(\\s|$)"))},
            {"an ISO time stamp", QRegularExpression(QStringLiteral("\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}"))},
            {"a stamped file name", QRegularExpression(QStringLiteral("\\.damaged-\\w"))},
            {"a link's token", QRegularExpression(QStringLiteral("[?&]token="))},
            {"a time zone id", QRegularExpression(QStringLiteral("\\b(America|Europe|Asia|Africa|Australia)/[A-Z]"))},
            {"a cron field", QRegularExpression(QStringLiteral("day-of-week="))},
            words("a configuration key", "MESSAGES_DATABASE_PATH"),
            words("a developer's word", "chosen by the server"),
            words("a developer's word", "nothing is written over it"),
            words("a developer's word", "BLE allows"),
            words("a developer's word", "doesn't use OAuth"),
            words("a Mac or phone place", "like an iPhone"),
            words("a Mac or phone place", "syncs both ways"),
            words("a touch word", "tap one"),
            words("a touch word", "in one tap"),
            {"a touch word", QRegularExpression(QStringLiteral("Tap to focus"))},
        };
        return made;
    }();
    return marks;
}

// What the person typed, or an input that holds a schedule as the backend takes it, is theirs: only
// what the view writes is read.
bool isTheirs(const QWidget &widget, const char *what)
{
    const bool input = qobject_cast<const QLineEdit *>(&widget) || qobject_cast<const QTextEdit *>(&widget)
        || qobject_cast<const QPlainTextEdit *>(&widget);
    // The view compares characters, where comparing the bare pointers would compare addresses. An
    // input's texts under any other label are still checked.
    return input && QByteArrayView(what) == "text";
}

} // namespace

GalleryFindings rawTexts(QWidget &root)
{
    GalleryFindings findings;
    for (QWidget *widget : shownWidgets(root)) {
        for (const auto &[what, text] : readTexts(*widget)) {
            if (text.isEmpty() || isTheirs(*widget, what))
                continue;
            for (const RawMark &mark : rawMarks()) {
                if (const QRegularExpressionMatch match = mark.pattern.match(text); match.hasMatch()) {
                    // One arg call fills all four places at once, so a "%1" inside the shown text
                    // is not taken for a place. The schedule pattern can capture the spaces around
                    // it, hence trimmed().
                    findings.push_back({describeWidget(widget),
                                        QStringLiteral("its %1 shows %2 (\"%3\"): \"%4\"")
                                            .arg(QLatin1String(what), QLatin1String(mark.what),
                                                 match.captured().trimmed(), text.simplified())});
                    // One finding a text at most; the widget's next text is still read.
                    break;
                }
            }
        }
    }
    return findings;
}

} // namespace quillstead::gallery
