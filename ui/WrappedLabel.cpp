#include "ui/WrappedLabel.h"

#include "ui/StaleMeasurements.h"

#include <QEvent>
#include <QFontMetrics>

#include <QAbstractTextDocumentLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleOption>
#include <QTextFrame>

#include <algorithm>
#include <cmath>

namespace quillstead {

namespace {

// The widest run between blanks: a word-wrapped label never breaks inside one.
int widestWord(const QString &text, const QFontMetrics &metrics)
{
    int widest = 0;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool blank = i == text.size() || text.at(i).isSpace();
        if (!blank && start < 0)
            start = i;
        if (blank && start >= 0) {
            widest = std::max(widest, metrics.horizontalAdvance(text.sliced(start, i - start)));
            start = -1;
        }
    }
    return widest;
}

} // namespace

WrappedLabel::WrappedLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setWordWrap(true);
}

void WrappedLabel::checkMeasured() const
{
    // QLabel has no hook for a new text: the text asked about is compared instead.
    if (m_measured != text() || m_measuredFormat != textFormat()) {
        m_heights.clear();
        m_hints.reset();
        m_measure.reset();
        m_unwrapped.reset();
        m_measured = text();
        m_measuredFormat = textFormat();
    }
}

int WrappedLabel::heightForWidth(int width) const
{
    if (!wordWrap())
        return QLabel::heightForWidth(width);
    checkMeasured();
    return m_heights.at(width, [&] { return hintsOwn() ? measuredHeight(width) : QLabel::heightForWidth(width); });
}

bool WrappedLabel::hintsOwn() const
{
    // An indent or a frame adds to QLabel's hints in ways of its own; such labels keep them.
    return wordWrap() && text().size() >= longText && indent() <= 0 && frameWidth() == 0;
}

const WrappedLabel::Hints &WrappedLabel::hints() const
{
    checkMeasured();
    if (m_hints)
        return *m_hints;
    const QMargins margins = contentsMargins();
    const int extra = 2 * margin() + margins.left() + margins.right();
    // Qt's own try for a wrapped text: a line of about eighty characters.
    const int preferredWidth = std::min(fontMetrics().averageCharWidth() * 80, maximumWidth());
    const int preferredHeight = heightForWidth(preferredWidth);
    // As QLabel has it: as narrow as the widest word, as low as the text unwrapped or the hint. The
    // words are read from the measured copy, where a rich text was parsed already.
    const QSize minimum(widestWord(measuring().toPlainText(), fontMetrics()) + extra,
                        std::min(preferredHeight, heightForWidth(QWIDGETSIZE_MAX)));
    m_hints = Hints{QSize(preferredWidth, preferredHeight), minimum};
    return *m_hints;
}

QSize WrappedLabel::sizeHint() const
{
    return hintsOwn() ? hints().preferred : QLabel::sizeHint();
}

QSize WrappedLabel::minimumSizeHint() const
{
    return hintsOwn() ? hints().minimum : QLabel::minimumSizeHint();
}

QTextDocument &WrappedLabel::measuring() const
{
    if (!m_measure) {
        m_measure = std::make_unique<QTextDocument>();
        m_measure->setUndoRedoEnabled(false);
        m_measure->setDefaultFont(font());
        const bool rich = textFormat() == Qt::RichText || (textFormat() == Qt::AutoText && Qt::mightBeRichText(text()));
        if (rich)
            m_measure->setHtml(text());
        else
            m_measure->setPlainText(text());
        QTextOption option = m_measure->defaultTextOption();
        option.setAlignment(alignment());
        option.setWrapMode(QTextOption::WordWrap);
        m_measure->setDefaultTextOption(option);
        QTextFrameFormat frame = m_measure->rootFrame()->frameFormat();
        frame.setMargin(0);
        m_measure->rootFrame()->setFrameFormat(frame);
    }
    return *m_measure;
}

int WrappedLabel::measuredHeight(int width) const
{
    const QMargins margins = contentsMargins();
    const int across = 2 * margin() + margins.left() + margins.right();
    const int down = 2 * margin() + margins.top() + margins.bottom();
    const int textWidth = std::max(width - across, 0);
    // At a width every line fits in, no line breaks but the text's own: it lays out as it does
    // unwrapped. Tables and frames may size themselves by the width, so they are always laid out.
    if (measuring().rootFrame()->childFrames().isEmpty() && textWidth >= std::ceil(unwrapped().widest) + 1)
        return unwrapped().height + down;
    return int(std::ceil(laidOut(textWidth).size().height())) + down;
}

const WrappedLabel::Unwrapped &WrappedLabel::unwrapped() const
{
    if (!m_unwrapped) {
        const QTextDocument &document = laidOut(QWIDGETSIZE_MAX);
        m_unwrapped = Unwrapped{document.idealWidth(), int(std::ceil(document.size().height()))};
    }
    return *m_unwrapped;
}

QTextDocument &WrappedLabel::laidOut(qreal textWidth) const
{
    QTextDocument &document = measuring();
    // Setting the width lays the whole text out again, even when it is the width it has.
    if (document.textWidth() != textWidth)
        document.setTextWidth(textWidth);
    return document;
}

void WrappedLabel::paintEvent(QPaintEvent *event)
{
    // While the text is selected or has the keyboard, QLabel draws its selection and cursor. Until then
    // the copy measured for the layout, already laid out at this width, draws what is in view: QLabel
    // would lay its own copy out again and draw every line.
    if (!hintsOwn() || hasFocus() || hasSelectedText()) {
        QLabel::paintEvent(event);
        return;
    }
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    QTextDocument &document = laidOut(area.width());
    // Placed and coloured as QLabel places and colours its own.
    const qreal height = document.size().height();
    qreal top = area.top();
    if (alignment() & Qt::AlignVCenter)
        top += std::max((area.height() - height) / 2, 0.0);
    else if (alignment() & Qt::AlignBottom)
        top += std::max(area.height() - height, 0.0);
    QStyleOption option;
    option.initFrom(this);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = option.palette;
    if (foregroundRole() != QPalette::Text && isEnabled())
        context.palette.setColor(QPalette::Text, context.palette.color(foregroundRole()));
    QPainter painter(this);
    painter.translate(area.left(), top);
    context.clip
        = QRectF(event->rect()).translated(-area.left(), -top).intersected(QRectF(0, 0, area.width(), area.height()));
    painter.setClipRect(context.clip);
    document.documentLayout()->draw(&painter, context);
}

void WrappedLabel::changeEvent(QEvent *event)
{
    if (makesLabelMeasurementsStale(event)) {
        m_heights.clear();
        m_hints.reset();
        m_measure.reset();
        m_unwrapped.reset();
    }
    QLabel::changeEvent(event);
}

} // namespace quillstead
