#include "ui/WrappedLabel.h"

#include "ui/StaleMeasurements.h"

#include <QEvent>
#include <QFontMetrics>

#include <QAbstractTextDocumentLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QSet>
#include <QStyleOption>
#include <QTextBlock>
#include <QTextFrame>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace quillstead {

namespace {

// The widest run between blanks: a word-wrapped label never breaks inside one.
int widestWord(const QString &text, const QFontMetrics &metrics)
{
    int widest = 0;
    // Each word is shaped on its own, and a text says most of its words many times.
    QSet<QStringView> measured;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool blank = i == text.size() || text.at(i).isSpace();
        if (!blank && start < 0)
            start = i;
        if (blank && start >= 0) {
            const QStringView word = QStringView(text).sliced(start, i - start);
            if (!measured.contains(word)) {
                measured.insert(word);
                widest = std::max(widest, metrics.horizontalAdvance(word.toString()));
            }
            start = -1;
        }
    }
    return widest;
}

// Every line of the laid-out document ends where its text ends one (a paragraph or a <br>): it lays out
// so at every wider width too.
bool breaksOnlyItsOwnLines(const QTextDocument &document)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        if (layout && layout->lineCount() > 1 + block.text().count(QChar::LineSeparator))
            return false;
    }
    return true;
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
        forgetLayouts();
        m_measured = text();
        m_measuredFormat = textFormat();
    }
}

int WrappedLabel::heightForWidth(int width) const
{
    if (!wordWrap())
        return QLabel::heightForWidth(width);
    checkMeasured();
    return m_heights.at(
        width, [&] { return hintsOwn() ? measuredHeight(width, measuring()) : QLabel::heightForWidth(width); });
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
    const QSize extra = marginsAround();
    // Qt's own try for a wrapped text: a line of about eighty characters.
    const int preferredWidth = std::min(fontMetrics().averageCharWidth() * 80, maximumWidth());
    // On a copy of its own: the one that is painted stays laid out at the width the label is given.
    const int preferredHeight = m_heights.at(preferredWidth, [&] { return measuredHeight(preferredWidth, aside()); });
    // As QLabel has it: as narrow as the widest word, as low as the text unwrapped or the hint. The
    // words are read from the measured copy, where a rich text was parsed already.
    const QSize minimum(widestWord(measuring().toPlainText(), fontMetrics()) + extra.width(),
                        std::min(preferredHeight, unwrappedHeight() + extra.height()));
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

std::unique_ptr<QTextDocument> WrappedLabel::copy() const
{
    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    document->setDefaultFont(font());
    const bool rich = textFormat() == Qt::RichText || (textFormat() == Qt::AutoText && Qt::mightBeRichText(text()));
    if (rich)
        document->setHtml(text());
    else
        document->setPlainText(text());
    QTextOption option = document->defaultTextOption();
    option.setAlignment(alignment());
    option.setWrapMode(QTextOption::WordWrap);
    document->setDefaultTextOption(option);
    QTextFrameFormat frame = document->rootFrame()->frameFormat();
    frame.setMargin(0);
    document->rootFrame()->setFrameFormat(frame);
    return document;
}

QTextDocument &WrappedLabel::measuring() const
{
    if (!m_measure)
        m_measure = copy();
    return *m_measure;
}

QTextDocument &WrappedLabel::aside() const
{
    // The drawn copy itself while nothing has laid it out: one copy less to parse.
    if (measuring().textWidth() < 0)
        return measuring();
    if (!m_aside)
        m_aside = copy();
    return *m_aside;
}

void WrappedLabel::forgetLayouts() const
{
    m_measure.reset();
    m_aside.reset();
    m_unwrapped.reset();
}

int WrappedLabel::measuredHeight(int width, QTextDocument &document) const
{
    const QSize extra = marginsAround();
    const int down = extra.height();
    const int textWidth = std::max(width - extra.width(), 0);
    // Tables and frames may size themselves by the width, so they are always laid out.
    const bool flowing = document.rootFrame()->childFrames().isEmpty();
    if (flowing && m_unwrapped && textWidth >= m_unwrapped->fitsFrom)
        return m_unwrapped->height + down;
    const int height = laidOut(document, textWidth);
    if (flowing && breaksOnlyItsOwnLines(document))
        knowUnwrapped(std::min(textWidth, int(std::ceil(document.idealWidth())) + 1), height);
    return height + down;
}

QSize WrappedLabel::marginsAround() const
{
    const QMargins margins = contentsMargins();
    return {2 * margin() + margins.left() + margins.right(), 2 * margin() + margins.top() + margins.bottom()};
}

void WrappedLabel::knowUnwrapped(int textWidth, int height) const
{
    if (!m_unwrapped || textWidth < m_unwrapped->fitsFrom)
        m_unwrapped = Unwrapped{textWidth, height};
}

int WrappedLabel::unwrappedHeight() const
{
    if (!m_unwrapped) {
        QTextDocument &document = aside();
        const int height = laidOut(document, QWIDGETSIZE_MAX);
        // At a width every line fits in, no line breaks but the text's own.
        knowUnwrapped(int(std::ceil(document.idealWidth())) + 1, height);
    }
    return m_unwrapped->height;
}

int WrappedLabel::laidOut(QTextDocument &document, qreal textWidth)
{
    // Setting the width lays the whole text out again, even when it is the width it has.
    if (document.textWidth() != textWidth)
        document.setTextWidth(textWidth);
    return int(std::ceil(document.size().height()));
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
    QTextDocument &document = measuring();
    laidOut(document, area.width());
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
        forgetLayouts();
    }
    QLabel::changeEvent(event);
}

} // namespace quillstead
