#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

#include <optional>
#include <utility>

namespace quillstead {

// Wrapped text cut to a number of lines, the last shown line ending in an ellipsis when text is cut
// (0 lines: no limit). One line never wraps: it is elided at the width.
class LineLimitedText : public QWidget
{
    Q_OBJECT

public:
    explicit LineLimitedText(QWidget *parent = nullptr);

    void setText(const QString &text);
    const QString &text() const { return m_text; }
    void setTextFont(const QFont &font);
    const QFont &textFont() const { return m_font; }
    void setColour(const QColor &colour);
    void setMaximumLines(int lines);
    int maximumLines() const { return m_maximumLines; }

    // How many lines the whole text takes at a width, and how many are shown.
    int lineCount(int width) const;
    int shownLineCount(int width) const;
    bool isCut() const { return shownLineCount(width()) < lineCount(width()); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Start and length of each line.
    using LineRanges = QList<QPair<int, int>>;

    // The text broken at a width. Layout asks for heights at many widths in turn (the natural one, a
    // column's in each place, with and without a scroll bar) and paint for the lines again: the lines
    // of the widths last asked about are kept until the text or font changes, as breaking shapes it.
    const LineRanges &lines(int width) const;
    void forgetLines();

    QString m_text;
    QFont m_font;
    QColor m_colour;
    int m_maximumLines = 0;
    mutable QList<std::pair<int, LineRanges>> m_lines; // the latest last
    mutable std::optional<int> m_naturalWidth;
};

} // namespace quillstead
