#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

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
    QString m_text;
    QFont m_font;
    QColor m_colour;
    int m_maximumLines = 0;
};

} // namespace quillstead
