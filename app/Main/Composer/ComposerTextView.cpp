/*
 * Keeps a cached copy of the plain text, submits on Return and tells its owner how tall it wants
 * to be. An edit runs through textChangedByEdit(), which refreshes the cache and the placeholder,
 * emits textEdited unless setText() caused the change, and measures when the line or block count
 * moved. A new height goes out through a zero timer and report(). When the owner resizes the
 * widget in answer, resizeEvent() measures again and settles, because the height has not changed.
 */
#include "app/Main/Composer/ComposerTextView.h"

#include "core/Chat/Composer/DroppedFileResolver.h"
#include "ui/DesignTokens.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace quillstead {

namespace {
// Counted above and below in naturalHeight() as well as in the viewport margins, so both must use
// this one value.
constexpr int verticalInset = 2;
} // namespace

ComposerTextView::ComposerTextView(qreal minHeight, qreal maxHeight, bool autoFocusOnAppear, QWidget *parent)
    : QPlainTextEdit(parent)
    , m_minHeight(minHeight)
    , m_maxHeight(maxHeight)
    , m_autoFocus(autoFocusOnAppear)
    , m_measuredHeight(minHeight)
    , m_placeholder(new QLabel(viewport()))
{
    setObjectName(QStringLiteral("composerText"));
    setFrameShape(QFrame::NoFrame);
    setFont(AppFont::geist(14));
    setTabChangesFocus(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    document()->setDocumentMargin(0);
    setViewportMargins(0, verticalInset, 0, verticalInset);
    QPalette colours = palette();
    colours.setColor(QPalette::Text, AppColor::fgSoft());
    colours.setColor(QPalette::PlaceholderText, AppColor::muted2());
    colours.setColor(QPalette::Base, Qt::transparent);
    setPalette(colours);
    viewport()->setAutoFillBackground(false);
    setBackgroundVisible(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_placeholder->setObjectName(QStringLiteral("composerPlaceholder"));
    m_placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_placeholder->setTextFormat(Qt::PlainText);
    m_placeholder->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette placeholderColours = m_placeholder->palette();
    placeholderColours.setColor(QPalette::WindowText, AppColor::muted2());
    m_placeholder->setPalette(placeholderColours);
    m_placeholder->hide();

    connect(this, &QPlainTextEdit::textChanged, this, &ComposerTextView::textChangedByEdit);
    QTimer::singleShot(0, this, &ComposerTextView::recomputeHeight);
}

void ComposerTextView::setPlaceholder(const QString &text)
{
    if (m_placeholderText == text)
        return;
    m_placeholderText = text;
    layOutPlaceholder();
}

void ComposerTextView::layOutPlaceholder()
{
    // Only a text without any character shows it: blanks and line breaks hide it too.
    const bool shown = m_text.isEmpty() && !m_placeholderText.isEmpty();
    m_placeholder->setVisible(shown);
    if (!shown)
        return;
    const int width = viewport()->width();
    m_placeholder->setFont(font());
    m_placeholder->setText(fontMetrics().elidedText(m_placeholderText, Qt::ElideRight, width));
    m_placeholder->setGeometry(0, 0, width, fontMetrics().height());
}

void ComposerTextView::textChangedByEdit()
{
    m_text = toPlainText();
    layOutPlaceholder();
    if (!m_settingText)
        Q_EMIT textEdited(m_text);
    // A keystroke that keeps the lines as they were cannot change the height: measuring is skipped.
    const QTextDocument *doc = document();
    if (doc->blockCount() != m_measuredBlocks || doc->lineCount() != m_measuredLines)
        recomputeHeight();
}

void ComposerTextView::setText(const QString &text)
{
    if (m_text == text)
        return;
    // setPlainText() emits textChanged before it returns, so the flag is up just long enough to
    // update the cache without a textEdited signal.
    m_settingText = true;
    setPlainText(text);
    m_settingText = false;
    recomputeHeight();
}

qreal ComposerTextView::naturalHeight() const
{
    // blockBoundingRect() covers a block's wrapped lines too: three lines of 18 give 54, and with
    // 4 of inset 58.
    qreal used = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        used += blockBoundingRect(block).height();
    return used + 2 * verticalInset;
}

void ComposerTextView::recomputeHeight()
{
    ++m_measurements;
    const qreal natural = naturalHeight();
    // Read after measuring, which lays out any block not laid out yet.
    m_measuredBlocks = document()->blockCount();
    m_measuredLines = document()->lineCount();
    // With limits of 22 and 140, a natural height of 58 stays 58, while 200 becomes 140 and turns
    // the scroll bar on; 140.3 leaves it off, as half a pixel is tolerated.
    const qreal clamped = std::min(std::max(m_minHeight, natural), m_maxHeight);
    const Qt::ScrollBarPolicy bar = natural > m_maxHeight + 0.5 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    // Setting a policy lays the scroll area out again, even when it is unchanged.
    if (bar != verticalScrollBarPolicy())
        setVerticalScrollBarPolicy(bar);
    const qreal current = m_pendingHeight >= 0 ? m_pendingHeight : m_measuredHeight;
    if (std::abs(current - clamped) <= 0.5)
        return;
    // One timer serves a whole turn and reads the pending height when it fires: 22 to 40 to 58
    // emits only 58.
    const bool queued = m_pendingHeight >= 0;
    m_pendingHeight = clamped;
    // Never inside the edit or layout pass that measured it.
    if (!queued)
        QTimer::singleShot(0, this, [this] { report(m_pendingHeight); });
}

void ComposerTextView::report(qreal height)
{
    // Cleared before the signal, as a slot that resizes the view leads back into
    // recomputeHeight(), which must be able to queue a new report.
    m_pendingHeight = -1;
    // The height may have returned to the reported one meanwhile, as in 22 to 40 and back to 22;
    // then nothing is emitted.
    if (std::abs(height - m_measuredHeight) <= 0.5)
        return;
    m_measuredHeight = height;
    Q_EMIT measuredHeightChanged(height);
}

void ComposerTextView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    event->accept();
    if (m_composing)
        return; // the input method owns the key while it composes
    if (event->modifiers().testFlag(Qt::ShiftModifier)) {
        insertPlainText(QStringLiteral("\n"));
        return;
    }
    Q_EMIT submitted();
}

void ComposerTextView::inputMethodEvent(QInputMethodEvent *event)
{
    // Set before the base class changes the text, so isComposing() is current for slots that run
    // during the edit; a commit brings an empty preedit and frees Return again.
    m_composing = !event->preeditString().isEmpty();
    QPlainTextEdit::inputMethodEvent(event);
}

void ComposerTextView::insertFromMimeData(const QMimeData *source)
{
    if (source && m_pasteHandler && m_pasteHandler(*source))
        return;
    QPlainTextEdit::insertFromMimeData(source);
}

bool ComposerTextView::canInsertFromMimeData(const QMimeData *source) const
{
    // Images and files are offered too: the paste handler may take them.
    return QPlainTextEdit::canInsertFromMimeData(source) || (source && (source->hasImage() || source->hasUrls()));
}

void ComposerTextView::dragEnterEvent(QDragEnterEvent *event)
{
    // File drags belong to the composer box around this view.
    if (event->mimeData() && DroppedFileResolver::namesLocalFiles(event->mimeData()->urls())) {
        // An ignored enter event makes Qt offer the drag to the parent widget.
        event->ignore();
        return;
    }
    QPlainTextEdit::dragEnterEvent(event);
}

void ComposerTextView::resizeEvent(QResizeEvent *event)
{
    // A new width can rewrap the text without an edit, so this path measures without looking at
    // the line count first.
    QPlainTextEdit::resizeEvent(event);
    layOutPlaceholder();
    recomputeHeight();
}

void ComposerTextView::showEvent(QShowEvent *event)
{
    QPlainTextEdit::showEvent(event);
    if (m_autoFocus && !m_focusRequested) {
        // Set when the request is queued, so later showings leave the focus where it is.
        m_focusRequested = true;
        QTimer::singleShot(0, this, [this] {
            if (window() && isVisible())
                setFocus(Qt::OtherFocusReason);
        });
    }
}

} // namespace quillstead
