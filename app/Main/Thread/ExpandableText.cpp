/*
 * Clamps a plain text by laying it out off screen in a QTextDocument, then feeding the label
 * either the full text or a shortened copy. Construction, a toggle click and a resize all end in
 * refresh(), which first has measure() update both heights and the collapsed text, then sets the
 * label and button from them. Neither step keeps anything from an earlier width, so the current
 * text, font and width decide the result.
 */
#include "app/Main/Thread/ExpandableText.h"

#include "app/Main/Thread/ThreadViewParts.h"
#include "ui/DesignTokens.h"
#include "ui/RoleAccessible.h"
#include "ui/TextLabel.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>

namespace quillstead {

ExpandableText::ExpandableText(const QString &text, int collapsedLines, const QFont &font, const QColor &colour,
                               QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_collapsedLines(std::max(1, collapsedLines))
    , m_font(font)
    , m_label(textLabel(text, font, colour, QStringLiteral("expandableTextBody"), this))
    , m_toggle(new QPushButton(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_label->setWordWrap(true);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_toggle->setObjectName(QStringLiteral("expandableTextToggle"));
    m_toggle->setFlat(true);
    m_toggle->setCursor(Qt::PointingHandCursor);
    m_toggle->setFont(AppFont::geist(12, QFont::DemiBold));
    m_toggle->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; color: %1; text-align: left; }")
                                .arg(AppColor::accent().name()));
    connect(m_toggle, &QPushButton::clicked, this, [this] { setExpanded(!m_expanded); });
    column->addWidget(m_label);
    column->addWidget(m_toggle, 0, Qt::AlignLeft);
    // Runs last, since it writes to the label and the toggle and needs both in place.
    refresh();
}

bool ExpandableText::isTruncated() const
{
    // The heights are rounded up separately, so a gap of exactly 1 does not count as a cut: 61
    // against 60 shows no toggle, 62 against 60 does.
    return m_fullHeight > 0 && m_clampedHeight > 0 && m_fullHeight - m_clampedHeight > 1;
}

void ExpandableText::setExpanded(bool expanded)
{
    m_expanded = expanded;
    refresh();
}

void ExpandableText::measure()
{
    const int width = std::max(1, m_label->width() > 1 ? m_label->width() : this->width());
    QTextDocument document;
    document.setDocumentMargin(0);
    document.setDefaultFont(m_font);
    document.setPlainText(m_text);
    document.setTextWidth(width);
    // Asking for the document's size completes its layout, so the loops below find the wrapped
    // lines of every block.
    m_fullHeight = std::ceil(document.documentLayout()->documentSize().height());
    // The height of the first `collapsedLines` laid-out lines.
    qreal clamped = 0;
    int lines = 0;
    for (QTextBlock block = document.begin(); block.isValid() && lines < m_collapsedLines; block = block.next()) {
        QTextLayout *layout = block.layout();
        // The count runs on across paragraphs. With three lines allowed and a first paragraph of
        // two, the third is the first line of the second paragraph. A line's rectangle is relative
        // to its block, so the block's position is added to get a height in the document.
        for (int i = 0; i < layout->lineCount() && lines < m_collapsedLines; ++i, ++lines)
            clamped = layout->position().y() + layout->lineAt(i).rect().bottom();
    }
    m_clampedHeight = std::ceil(clamped);
    m_collapsedText = m_text;
    // Both heights must be set by now, as isTruncated() compares them. A text that fits keeps its
    // full wording in m_collapsedText.
    if (!isTruncated())
        return;
    // The collapsed text is the shown lines, the last one ending in an ellipsis: a cut line never
    // reads as the end of the text.
    QString shown;
    lines = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextLayout *layout = block.layout();
        const QString text = block.text();
        for (int i = 0; i < layout->lineCount(); ++i, ++lines) {
            const QTextLine line = layout->lineAt(i);
            if (lines + 1 < m_collapsedLines) {
                shown += text.mid(line.textStart(), line.textLength());
                continue;
            }
            const QFontMetrics metrics(m_font);
            // A little short of the width, so the label wraps it no differently.
            const int room = std::max(1, width - 2);
            // Takes the rest of the paragraph, not just this line, so that elidedText() has too
            // much text to fit and cuts it where the room ends.
            const QString rest = text.mid(line.textStart()).trimmed();
            QString last = metrics.elidedText(rest, Qt::ElideRight, room);
            if (last != rest && last.endsWith(QChar(0x2026)))
                last = last.chopped(1).trimmed() + QChar(0x2026);
            // Nothing was elided, so the ellipsis is added by hand, after dropping characters
            // until it fits the room.
            if (last == rest) {
                // The line fits whole and the text goes on in the next paragraph.
                while (!last.isEmpty() && metrics.horizontalAdvance(last + QChar(0x2026)) > room)
                    last.chop(1);
                last = last.trimmed() + QChar(0x2026);
            }
            m_collapsedText = shown + last;
            return;
        }
        // Reached when a paragraph ends before the last shown line. Wrapped lines inside a
        // paragraph are joined without a break, and the label wraps them again.
        shown += QChar(u'\n');
    }
}

void ExpandableText::refresh()
{
    measure();
    m_label->setText(m_expanded ? m_text : m_collapsedText);
    // Expanding has to lift the limit set while collapsed, or the full text would stay cut at the
    // old height.
    m_label->setMaximumHeight(m_expanded || m_clampedHeight <= 0 ? QWIDGETSIZE_MAX : int(m_clampedHeight));
    // An expanded text keeps its button even if a wider layout now fits it whole, so it can still
    // be collapsed.
    m_toggle->setVisible(isTruncated() || m_expanded);
    m_toggle->setText(m_expanded ? tr("Collapse") : tr("Expand"));
    m_toggle->setAccessibleName(m_toggle->text());
    m_toggle->setAccessibleDescription(m_expanded ? tr("Shows fewer lines") : tr("Shows the full text"));
    RoleAccessible::readAsDisclosure(*m_toggle, m_expanded);
    updateGeometry();
}

// A new width moves the line breaks, and with them both heights and the place of the ellipsis.
void ExpandableText::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    refresh();
}

} // namespace quillstead
