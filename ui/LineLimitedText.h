#pragma once

#include "ui/RecentWidths.h"

#include <QColor>
#include <QFont>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <utility>

namespace quillstead {

// Wrapped text cut to a number of lines, the last shown line ending in an ellipsis when text is cut
// (0 lines: no limit). One line never wraps: it is elided at the width. Read as static text named by
// the whole text.
class LineLimitedText : public QWidget
{
    Q_OBJECT

public:
    explicit LineLimitedText(QWidget *parent = nullptr);

    void setText(const QString &text);
    // Items joined by `separator` (text() is the joined text) that wrap between items; an item wider
    // than a line wraps inside itself. Each item is measured once for every width, so thousands of
    // them are laid out without shaping the whole text again at each width. Items holding a line
    // break are set as plain text.
    void setItems(const QStringList &items, const QString &separator);
    const QString &text() const { return m_text; }
    void setTextFont(const QFont &font);
    const QFont &textFont() const { return m_font; }
    void setColour(const QColor &colour);
    void setMaximumLines(int lines);
    int maximumLines() const { return m_maximumLines; }

    // How many lines the whole text takes at a width (with a maximum, counting stops one past it:
    // enough to know the text is cut), and how many are shown.
    int lineCount(int width) const;
    int shownLineCount(int width) const;
    bool isCut() const { return shownLineCount(width()) < lineCount(width()); }
    // What a shown line draws at a width: the last one of a cut text ends in an ellipsis.
    QString shownLine(int index, int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Start and length of each line.
    using LineRanges = QList<QPair<int, int>>;

    // The text broken at a width. The lines of the last few widths are kept until the text, font or
    // limit changes: layout asks for the height at the hint's width and the real one in turn, and
    // paint for the lines at the same width again and again.
    const LineRanges &lines(int width) const;
    void forgetLines();
    LineRanges itemLines(int width, int most) const;

    QString m_text;
    QFont m_font;
    QColor m_colour;
    int m_maximumLines = 0;
    // A card in a grid laid out anew is asked about a dozen or more widths (its column's in each place,
    // the natural one, while hidden); a few ranges each are cheap to keep.
    mutable RecentWidths<LineRanges> m_lines{32};
    mutable std::optional<int> m_naturalWidth;
    // Set by setItems: each item's start and length in the text, and the separator's length.
    QList<QPair<int, int>> m_items;
    int m_separatorLength = 0;
    // Each item's advance, and the separator's with and without its trailing blanks; measured once
    // per text and font.
    mutable QList<qreal> m_itemWidths;
    mutable qreal m_separatorAdvance = 0;
    mutable qreal m_separatorInk = 0;
};

} // namespace quillstead
