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

    // How many lines the whole text takes at a width (with a maximum, counting stops one past it:
    // enough to know the text is cut), and how many are shown.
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

    // The text broken at a width. The lines of the last few widths are kept until the text, font or
    // limit changes: layout asks for the height at the hint's width and the real one in turn, and
    // paint for the lines at the same width again and again.
    const LineRanges &lines(int width) const;
    void forgetLines();

    QString m_text;
    QFont m_font;
    QColor m_colour;
    int m_maximumLines = 0;
    mutable QList<std::pair<int, LineRanges>> m_lines; // most recent first
    mutable std::optional<int> m_naturalWidth;
};

} // namespace quillstead
