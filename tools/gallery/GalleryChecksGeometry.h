#pragma once

#include <QRect>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

class QLabel;
class QWidget;

namespace quillstead::gallery {

// The widgets of root's window a person can see (root included), parents before children.
std::vector<QWidget *> shownWidgets(QWidget &root);

// The part of a widget (in its own coordinates) its containers leave visible. What a scroll area's
// viewport hides is cut off for a person only in so far as scrolling cannot show it: `shown` counts
// it in (is the text all there?), `hidden` leaves it out (what is in the picture now?).
enum class ScrolledAway { shown, hidden };
QRect visiblePart(const QWidget &widget, const QWidget &root, ScrolledAway scrolled);

// A label's text as it lays it out: the box it gets (contents, margin and indent taken off), the size
// the text needs in that box (word-wrapped at its width when the label wraps), where it is drawn, and
// the text a person reads (rich text as plain, shortcut marks taken out).
struct LabelText
{
    QRect box;
    QSize needed;
    QRect drawn;
    QString shown;
};
// None for a label without text, or one showing a picture or a symbol.
std::optional<LabelText> labelText(const QLabel &label);

// Whether one of Qt's own buttons draws the widget (QPushButton, QToolButton, QCheckBox, QRadioButton):
// they lay out their text by its font and read shortcut marks in it. The project's own buttons (all
// their subclasses here) paint their text themselves, as given.
bool isQtButton(const QWidget &widget);

// A text as a widget that reads shortcut marks shows it: "&&" as "&", a lone "&" taken out.
QString withoutShortcutMarks(const QString &text);

// Every text a person reads or hears from the widget, with what it is ("text", "placeholder", "tab",
// "accessible name", "tool tip", ...): a label's, a button's, a group's title, a line edit's and a text
// view's text and placeholder, a tab bar's tabs.
std::vector<std::pair<const char *, QString>> readTexts(const QWidget &widget);

// Whether a text is one of the project's symbol font's glyphs (SymbolGlyphs::text in a label).
bool showsSymbolFont(const QWidget &widget);

} // namespace quillstead::gallery
