/*
 * Searches the texts of a view's shown widgets for wording about keys that contradicts the rest of
 * the view or names Mac keys. Both checks walk shownWidgets and readTexts and report through
 * describeWidget. macKeyNames can judge each text alone, while keysSaidToWorkAndNot first collects
 * from the whole view, because a denial may come after the claim it contradicts.
 */
#include "tools/gallery/GalleryChecks.h"
#include "tools/gallery/GalleryChecksGeometry.h"

#include <QRegularExpression>

#include <algorithm>
#include <iterator>
#include <optional>
#include <vector>

namespace quillstead::gallery {

namespace {

// Gives the first mark in list order, not text order, so "Right Option+K" yields "Right Option".
// Matching is case-sensitive, and the plus sign keeps a plain word such as "Options" from
// counting.
std::optional<QString> macKeyIn(const QString &text)
{
    static const QString marks[] = {
        QStringLiteral("⌘"),           QStringLiteral("⌥"),
        QStringLiteral("⌃"),           QStringLiteral("Right Option"),
        QStringLiteral("Left Option"), QStringLiteral("Option+"),
        QStringLiteral("Command+"),    QStringLiteral("Cmd+"),
    };
    for (const QString &mark : marks) {
        if (text.contains(mark))
            return mark;
    }
    return std::nullopt;
}

} // namespace

GalleryFindings keysSaidToWorkAndNot(QWidget &root)
{
    // Where one key never fires, another may still be held; where the desktop serves none, no key is.
    static const QString keyDenials[] = {QStringLiteral("can't reach Ondi")};
    // The first phrase also contains the key denial above; "Right Alt can't reach Ondi" matches
    // only that one, so it sets denial but not allDenied.
    static const QString allDenials[]
        = {QStringLiteral("Hotkeys can't reach Ondi on this desktop"), QStringLiteral("refused the hotkeys"),
           QStringLiteral("hasn't set a key for Ondi")};
    static const QString claims[] = {QStringLiteral("hotkey works"), QStringLiteral("active everywhere")};
    // "Hold Right Alt", "hold **F9**", "Hold <b>F13</b>", or a lone "Hold" before a keycap; not "Hold to talk".
    static const QRegularExpression markup(QStringLiteral("<[^>]*>|\\*\\*"));
    static const QRegularExpression holdKey(QStringLiteral("\\b[Hh]old [A-Z0-9]|^\\s*Hold\\s*$"));
    // Taken by value because remove() edits the string. "hold **F9**" turns into "hold F9" and
    // matches; with the asterisks left in, it would not.
    const auto namesKeyToHold = [](QString text) { return holdKey.match(text.remove(markup)).hasMatch(); };
    // Taking phrases by reference keeps it an array, so std::begin and std::end work for lists of
    // different lengths.
    const auto says = [](const QString &text, const auto &phrases) {
        return std::any_of(std::begin(phrases), std::end(phrases),
                           [&text](const QString &phrase) { return text.contains(phrase, Qt::CaseInsensitive); });
    };
    std::optional<QString> denial;
    std::optional<QString> allDenied;
    std::vector<std::pair<QWidget *, QString>> claiming;
    std::vector<std::pair<QWidget *, QString>> holding;
    for (QWidget *widget : shownWidgets(root)) {
        // Reset for each widget, so one whose text and tool tip both match is listed once per
        // list.
        bool claimed = false;
        bool held = false;
        for (const auto &[what, text] : readTexts(*widget)) {
            const bool denies = says(text, keyDenials) || says(text, allDenials);
            if (!denial && denies)
                denial = text.simplified();
            if (!allDenied && says(text, allDenials))
                allDenied = text.simplified();
            // Denying texts are not excluded here, so one text that both claims and denies is
            // reported.
            if (!claimed && says(text, claims)) {
                claiming.emplace_back(widget, text.simplified());
                claimed = true;
            }
            // A sentence that says the keys don't serve may go on to say what to hold once they do.
            if (!held && !denies && namesKeyToHold(text)) {
                holding.emplace_back(widget, text.simplified());
                held = true;
            }
        }
    }
    GalleryFindings findings;
    // A claim or a key to hold is only wrong beside a denial.
    if (!denial)
        return findings;
    // Both texts go into a single arg() call, so a "%2" inside a quoted text is not taken for a
    // placeholder.
    for (const auto &[widget, text] : claiming)
        findings.push_back({describeWidget(widget),
                            QStringLiteral("says the hotkeys work (\"%1\") where the view also "
                                           "says they don't (\"%2\")")
                                .arg(text, *denial)});
    // With only single keys denied, another key may still be held, so hold instructions stand.
    if (!allDenied)
        return findings;
    for (const auto &[widget, text] : holding)
        findings.push_back({describeWidget(widget),
                            QStringLiteral("tells the person to hold a key (\"%1\") where the view also "
                                           "says no hotkey reaches Ondi (\"%2\")")
                                .arg(text, *allDenied)});
    return findings;
}

GalleryFindings macKeyNames(QWidget &root)
{
    GalleryFindings findings;
    for (QWidget *widget : shownWidgets(root)) {
        for (const auto &[what, text] : readTexts(*widget)) {
            // One finding per text, naming its first mark only; a widget can appear again for its
            // tool tip.
            if (const auto mark = macKeyIn(text))
                findings.push_back({describeWidget(widget),
                                    QStringLiteral("its %1 names a Mac key (\"%2\"): \"%3\"")
                                        .arg(QLatin1String(what), *mark, text.simplified())});
        }
    }
    return findings;
}

} // namespace quillstead::gallery
