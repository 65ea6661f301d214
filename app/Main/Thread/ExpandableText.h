#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

class QLabel;
class QPushButton;

namespace quillstead {

// A plain text clamped to a number of lines with an "Expand" button under it while it is cut off,
// and "Collapse" while expanded. Both heights are measured again at every width.
class ExpandableText : public QWidget
{
    Q_OBJECT
public:
    ExpandableText(const QString &text, int collapsedLines, const QFont &font, const QColor &colour,
                   QWidget *parent = nullptr);

    bool isExpanded() const { return m_expanded; }
    // Cut off by more than one point while both heights are known.
    bool isTruncated() const;
    qreal fullHeight() const { return m_fullHeight; }
    qreal clampedHeight() const { return m_clampedHeight; }
    QPushButton *toggleButton() const { return m_toggle; }
    void setExpanded(bool expanded);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void measure();
    void refresh();

    QString m_text;
    // What shows while collapsed.
    QString m_collapsedText;
    int m_collapsedLines;
    QFont m_font;
    bool m_expanded = false;
    qreal m_fullHeight = 0;
    qreal m_clampedHeight = 0;
    QLabel *m_label;
    QPushButton *m_toggle;
};

} // namespace quillstead
