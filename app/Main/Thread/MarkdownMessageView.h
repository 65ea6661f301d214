#pragma once

#include "core/Chat/Markdown/MarkdownBlockParser.h"

#include <QColor>
#include <QFont>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace quillstead {

class SelfSizingTextView;

// The body of a text message as a column of blocks: paragraphs, headings, lists, code, quotes,
// tables and rules, every run of text drawn by a SelfSizingTextView. Blocks come from MarkdownCache;
// a new text keeps the views of the blocks that did not change (a streamed reply grows at its end).
// A text past CardDisplayLimits' message limits shows its head and, under it, how much is left out.
class MarkdownMessageView : public QWidget
{
    Q_OBJECT
public:
    explicit MarkdownMessageView(QWidget *parent = nullptr);

    void setContent(const QString &text, const QFont &baseFont, const QColor &textColor, const QColor &linkColor);
    // The whole text, however much of it shows.
    const QString &text() const { return m_text; }
    // "… and 1,234 more characters" under a cut text; none while the text shows whole.
    QLabel *omittedCaption() const { return m_omitted; }
    // Handed to every text view of the message.
    void setCopyMessageAction(std::function<void()> action);

    // The code font: GeistMono one point under the body.
    static QFont monoFont(const QFont &baseFont);
    // The heading font: bigger by 8, 5, 3, 1, 0, 0 points for levels 1 to 6, bold.
    static QFont headingFont(const QFont &baseFont, int level);

private:
    QWidget *blockView(const MarkdownBlock &block);
    SelfSizingTextView *inlineLine(const QString &source, const QFont &font, QWidget *parent, qreal opacity = 1);

    QVBoxLayout *m_layout;
    QString m_text;
    QFont m_font;
    QColor m_textColor;
    QColor m_linkColor;
    QList<MarkdownBlock> m_blocks;
    QList<QWidget *> m_blockViews;
    QLabel *m_omitted = nullptr;
    std::function<void()> m_copyMessage;
    bool m_hasContent = false;
};

// A markdown table as a grid: bold header row on the softer ground, a hairline between rows, a
// rounded border, at most 640 wide; cells convert their text without the inline cache.
class MarkdownTableView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int maxWidth = 640;

    MarkdownTableView(const MarkdownTable &table, const QFont &baseFont, const QColor &textColor,
                      const QColor &linkColor, QWidget *parent = nullptr);

    const MarkdownTable &table() const { return m_table; }
    // The text view of a cell: row -1 is the header.
    SelfSizingTextView *cell(int row, int column) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    MarkdownTable m_table;
    QList<QList<SelfSizingTextView *>> m_cells; // header first
};

} // namespace quillstead
