/*
 * Shows read-only styled text that reports its height for a given width and whose links can be
 * reached by keyboard. Applying content fills one QTextDocument, collects the links from it and
 * lays a focusable stop over each. Sizes come from TextMeasurer, whose cache is shared by all
 * views, and measuring can leave the document at another width; painting, hit testing and placing
 * stops therefore need it set back to the view's width first. The selection is kept in the shared
 * TranscriptSelectionController: mouse and key handlers drive it, and painting reads this view's
 * range from it.
 */
#include "app/Main/Thread/SelfSizingTextView.h"

#include "app/Main/Thread/TranscriptSelection.h"
#include "app/Services/Desktop/ExternalOpener.h"
#include "ui/DesignTokens.h"
#include "ui/FocusIndicator.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <cmath>

namespace quillstead {

// Stands for the look of the content without its words, so it identifies a measurement only
// together with the text, as the cache key pairs them. The 0x1F character separates the parts.
QString LinkifiedTextContent::styleKey() const
{
    QString key = font.key() + QChar(0x1F) + QString::number(textColor.rgba(), 16) + u','
        + QString::number(linkColor.rgba(), 16);
    for (const InlineRun &run : text.runs) {
        // A plain run looks like the base font, so it adds nothing: two contents that differ only
        // in how their plain stretches are split share a key.
        if (!run.styles && run.link.isEmpty())
            continue;
        key += QChar(0x1F) + QString::number(run.start) + u',' + QString::number(run.length) + u','
            + QString::number(run.styles.toInt()) + u',' + run.link.toString();
    }
    return key;
}

// Replaces whatever the document held. Only text covered by a run is inserted, in run order, so
// positions in the document match those in the text only as long as the runs cover it in order and
// without gaps.
void fillDocument(QTextDocument &document, const LinkifiedTextContent &content)
{
    // Shown, never edited: no undo history of the inserts below.
    document.setUndoRedoEnabled(false);
    document.clear();
    document.setDocumentMargin(0);
    document.setDefaultFont(content.font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document.setDefaultTextOption(option);
    QTextCursor cursor(&document);
    // One change for the layout when the last run is in, rather than one for every run: a document
    // with a width lays out again at each.
    cursor.beginEditBlock();
    for (const InlineRun &run : content.text.runs) {
        QTextCharFormat format;
        QFont font = content.font;
        if (run.styles & InlineStyle::emphasis)
            font.setItalic(true);
        if (run.styles & InlineStyle::strong)
            font.setWeight(QFont::Bold);
        if (run.styles & InlineStyle::strikethrough)
            font.setStrikeOut(true);
        // Code in a line is set in the mono face on a soft ground, a step smaller so it sits in the line.
        if (run.styles & InlineStyle::code) {
            // Only the families are taken from this font; its size of 1 is never used.
            const QFont mono = AppFont::geistMono(1);
            font.setFamilies(mono.families());
            font.setStyleHint(QFont::Monospace);
            // A font sized in pixels reports -1 here and keeps its size. A 12.5 point font becomes
            // 11.5.
            if (font.pointSizeF() > 0)
                font.setPointSizeF(font.pointSizeF() * 0.92);
            format.setBackground(AppColor::soft());
        }
        format.setFont(font);
        format.setForeground(content.textColor);
        if (!run.link.isEmpty()) {
            format.setAnchor(true);
            // Written fully encoded because findLinks() and linkAt() read it back with strict
            // parsing.
            format.setAnchorHref(run.link.toString(QUrl::FullyEncoded));
            // Has to come after the text colour set above, which it replaces.
            format.setForeground(content.linkColor);
            format.setFontUnderline(true);
        }
        cursor.insertText(content.text.text.mid(run.start, run.length), format);
    }
    cursor.endEditBlock();
}

namespace TextMeasurer {

namespace {

// The text is held, not copied: a long text is in the cache once, at however many widths.
struct Key
{
    QString text;
    QString style;
    qreal width = 0;
    bool operator==(const Key &) const = default;
};

size_t qHash(const Key &key, size_t seed = 0)
{
    return qHashMulti(seed, key.text, key.style, key.width);
}

// What all measuring shares: a scratch document for callers that bring none, the sizes found so
// far, and a running count of characters laid out. No lock guards it, so it belongs to one thread.
struct State
{
    QTextDocument document;
    QHash<Key, QSizeF> cache;
    qint64 laidOut = 0;
};

State &state()
{
    static State *shared = new State; // lives as long as the process
    return *shared;
}

// Looks in the cache first, and lays out only on a miss. After a miss the caller's document is
// left at `width`; after a hit it is untouched, so the caller cannot rely on its width either way.
QSizeF measure(const LinkifiedTextContent &content, qreal width, QTextDocument *filled)
{
    State &s = state();
    const Key key{content.text.text, content.styleKey(), width};
    if (!s.cache.isEmpty()) {
        if (const auto hit = s.cache.constFind(key); hit != s.cache.constEnd())
            return *hit;
    }
    QTextDocument *document = filled;
    if (!document) {
        fillDocument(s.document, content);
        document = &s.document;
    }
    layOut(*document, width);
    const QSizeF laidOut = document->documentLayout()->documentSize();
    // A text narrower than the limit reports its own width: 80.3 within 200 is measured as 81.
    // Both sides are rounded up so that the last pixel is not cut off.
    const qreal usedWidth = std::min<qreal>(document->idealWidth(), width);
    const QSizeF measured(std::ceil(usedWidth), std::ceil(laidOut.height()));
    // A full cache is emptied as a whole instead of dropping single entries; later calls fill it
    // again.
    if (s.cache.size() >= capacity)
        s.cache.clear();
    s.cache.insert(key, measured);
    return measured;
}

} // namespace

QSizeF size(const LinkifiedTextContent &content, qreal width)
{
    return measure(content, width, nullptr);
}

// `filled` must already hold this same content. That is not checked, and a mismatch would put a
// wrong size in the cache for every other caller.
QSizeF size(const LinkifiedTextContent &content, qreal width, QTextDocument &filled)
{
    return measure(content, width, &filled);
}

void layOut(QTextDocument &document, qreal width)
{
    // characterCount() includes the closing paragraph separator: "hello" counts 6, so 5 are added.
    state().laidOut += std::max(0, document.characterCount() - 1);
    document.setTextWidth(width);
}

qint64 laidOutCharacters()
{
    return state().laidOut;
}

qsizetype cacheSize()
{
    return state().cache.size();
}

void clearCache()
{
    state().cache.clear();
}

} // namespace TextMeasurer

// A link's Tab stop, beside its text in the text's parent, over the link's first line: it draws nothing and
// takes no pointer (the text under it is selected and clicked as ever). Not inside the text: a screen
// reader would read the text around it as the link's context, "... label". Return opens the link; the
// text's own keys (copy, select all, its menu) go on to the text.
class LinkStop final : public QWidget
{
public:
    // The stop keeps a reference to the view but is owned by the host, which is usually the view's
    // parent. The view's destructor deletes its stops so that the reference never outlives it.
    LinkStop(SelfSizingTextView &view, int index, QWidget *host)
        : QWidget(host)
        , m_view(view)
        , m_index(index)
    {
        setObjectName(QStringLiteral("linkStop"));
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        FocusIndicator::setRadius(*this, 3);
    }

    void setIndex(int index) { m_index = index; }
    // value() gives an empty link for an index out of range, so the text is then empty.
    QString text() const { return m_view.m_links.value(m_index).text; }
    void open() { m_view.openLink(m_index); }

protected:
    void paintEvent(QPaintEvent *) override { }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            open();
            return;
        }
        // An unhandled key would go to the stop's parent, which need not be the text view, so
        // these are sent to the view directly.
        if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::SelectAll)) {
            QCoreApplication::sendEvent(&m_view, event);
            return;
        }
        QWidget::keyPressEvent(event);
    }
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        // The event's position is relative to the stop; it is worked out again from the global one
        // to suit the view.
        QContextMenuEvent forwarded(event->reason(), m_view.mapFromGlobal(event->globalPos()), event->globalPos(),
                                    event->modifiers());
        QCoreApplication::sendEvent(&m_view, &forwarded);
    }
    void focusInEvent(QFocusEvent *event) override
    {
        QWidget::focusInEvent(event);
        // The stop paints nothing, so the view is told which link to highlight.
        m_view.setCurrentLink(m_index);
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        QWidget::focusOutEvent(event);
        // A menu opened from the link keeps the link it was opened on.
        if (event->reason() != Qt::PopupFocusReason && m_view.m_currentLink == m_index)
            m_view.setCurrentLink(-1);
    }

private:
    SelfSizingTextView &m_view;
    int m_index;
};

namespace {

class StaticTextAccessible : public QAccessibleWidget
{
public:
    explicit StaticTextAccessible(SelfSizingTextView *view)
        : QAccessibleWidget(view, QAccessible::StaticText)
    {
    }
    QString text(QAccessible::Text kind) const override
    {
        // The whole text serves as both name and value, whichever of the two a screen reader asks
        // for.
        if (kind == QAccessible::Name || kind == QAccessible::Value)
            return view()->plainText();
        return QAccessibleWidget::text(kind);
    }

private:
    SelfSizingTextView *view() const { return static_cast<SelfSizingTextView *>(widget()); }
};

class LinkAccessible : public QAccessibleWidget
{
public:
    explicit LinkAccessible(LinkStop *stop)
        : QAccessibleWidget(stop, QAccessible::Link)
    {
    }
    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name)
            return stop()->text();
        return QAccessibleWidget::text(kind);
    }
    // The one action offered is a press, which opens the link just as Return does.
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        if (name == pressAction())
            stop()->open();
    }

private:
    LinkStop *stop() const { return static_cast<LinkStop *>(widget()); }
};

// Returning null leaves the object to the other factories, so only these two kinds of widget are
// affected.
QAccessibleInterface *accessibleFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("quillstead::SelfSizingTextView") && object && object->isWidgetType())
        return new StaticTextAccessible(static_cast<SelfSizingTextView *>(object));
    // A stop has no class name of its own: it is asked for as a plain widget.
    if (className == QLatin1String("QWidget")) {
        if (auto *stop = dynamic_cast<LinkStop *>(object))
            return new LinkAccessible(stop);
    }
    return nullptr;
}

} // namespace

SelfSizingTextView::SelfSizingTextView(QWidget *parent)
    : QWidget(parent)
    , m_document(std::make_unique<QTextDocument>())
{
    // A static initialiser runs once, so the factory is installed with the first view and not
    // again for each one.
    static const bool registered = [] {
        QAccessible::installFactory(accessibleFactory);
        return true;
    }();
    Q_UNUSED(registered);
    m_document->setDocumentMargin(0);
    setMouseTracking(true);
    // Clicked into for a selection; the Tab stops are the links'.
    setFocusPolicy(Qt::ClickFocus);
    setCursor(Qt::IBeamCursor);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag a layout would not ask heightForWidth(), and wrapped text would not get
    // its height.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

SelfSizingTextView::~SelfSizingTextView()
{
    // The stops usually belong to the parent, so they would not go with this view. One the parent
    // has already deleted reads as null here, and deleting null does nothing.
    for (const QPointer<QWidget> &stop : std::as_const(m_linkStops))
        delete stop.data();
    TranscriptSelectionController &selection = TranscriptSelectionController::shared();
    // The controller is shared and outlives the view, so a selection that includes this view is
    // dropped before it goes.
    if (selection.isParticipant(this))
        selection.clear();
}

void SelfSizingTextView::apply(const LinkifiedTextContent &content)
{
    // Equal content changes nothing, which keeps the selection, the measured sizes and the link
    // stops as they are.
    if (m_applied && *m_applied == content)
        return;
    TranscriptSelectionController &selection = TranscriptSelectionController::shared();
    // The selected range counts characters of the old text and would mean other words in the new
    // one.
    if (m_applied && selection.isParticipant(this))
        selection.clear();
    m_applied = content;
    fillDocument(*m_document, content);
    findLinks();
    // The link stops sit over their words: only a text with links is laid out for them here.
    if (!m_links.isEmpty()) {
        // findLinks() has already placed the stops, but the document may not have been at the
        // view's width then, so they are placed again.
        keepDocumentAtWidth();
        placeLinkStops();
    }
    // These sizes belong to the old text and must go before the layout is told to ask again.
    m_sizeByWidth.clear();
    updateGeometry();
    update();
}

QString SelfSizingTextView::plainText() const
{
    return m_applied ? m_applied->text.text : QString();
}

// Gives the size for a proposed width, or the natural size when there is none. Widths below 1
// count as 1, and the rest are rounded to half a point so that near-equal widths share an entry:
// 200.3 becomes 200.5.
QSizeF SelfSizingTextView::measuredSize(std::optional<qreal> proposedWidth)
{
    const qreal rounded = std::round(std::max<qreal>(proposedWidth.value_or(1), 1) * 2) / 2;
    const qreal key = proposedWidth ? rounded : unlimitedWidth;
    if (!m_sizeByWidth.isEmpty()) {
        if (const auto hit = m_sizeByWidth.constFind(key); hit != m_sizeByWidth.constEnd())
            return *hit;
    }
    // Before the first apply() the size is zero; it is not cached, so it cannot linger.
    if (!m_applied)
        return QSizeF(0, 0);
    // Measured with this view's own document, filled already; it is set back to the view's width
    // before it is drawn or hit, and is laid out again only if that width is another.
    const QSizeF measured = TextMeasurer::size(*m_applied, key, *m_document);
    // A proposed width is returned as the width even if the text is narrower: a text 81 wide
    // proposed 200.3 gives 200.5. Only the natural size reports the text's own width.
    const QSizeF result(proposedWidth ? rounded : measured.width(), measured.height());
    if (m_sizeByWidth.size() >= widthCacheCapacity)
        m_sizeByWidth.clear();
    m_sizeByWidth.insert(key, result);
    return result;
}

int SelfSizingTextView::heightForWidth(int width) const
{
    // The cast is needed because measuring fills the size cache and may lay out the document,
    // though nothing visible changes.
    return int(std::ceil(const_cast<SelfSizingTextView *>(this)->measuredSize(qreal(width)).height()));
}

QSize SelfSizingTextView::sizeHint() const
{
    const QSizeF natural = const_cast<SelfSizingTextView *>(this)->measuredSize(std::nullopt);
    return QSize(int(std::ceil(natural.width())), int(std::ceil(natural.height())));
}

QSize SelfSizingTextView::minimumSizeHint() const
{
    // A width of 1 lets a layout shrink the view freely, while the height is what the text needs
    // at the present width.
    return QSize(1, heightForWidth(std::max(1, width())));
}

// Anything that draws or turns points into positions calls this first, since measuredSize() may
// have left the document at another width.
void SelfSizingTextView::keepDocumentAtWidth() const
{
    // Setting a width lays the whole document out again, even the width it has.
    const qreal shown = std::max(1, width());
    // The comparison skips needless layouts; a view of width 0 is treated as 1 wide.
    if (m_document->textWidth() != shown)
        TextMeasurer::layOut(*m_document, shown);
}

int SelfSizingTextView::textLength() const
{
    // Leaves out the closing paragraph separator, so an empty document has length 0.
    return std::max(0, m_document->characterCount() - 1);
}

// Always answers with a position from 0 to textLength(), also for points outside the text, so a
// drag can run past its edges.
int SelfSizingTextView::characterAt(const QPointF &point) const
{
    if (textLength() == 0)
        return 0;
    keepDocumentAtWidth();
    const int position = m_document->documentLayout()->hitTest(point, Qt::FuzzyHit);
    // No hit at all: above the text means its start, anywhere else its end.
    if (position < 0)
        return point.y() < 0 ? 0 : textLength();
    return std::clamp(position, 0, textLength());
}

QUrl SelfSizingTextView::linkAt(const QPointF &point) const
{
    if (textLength() == 0)
        return {};
    keepDocumentAtWidth();
    const QString href = m_document->documentLayout()->anchorAt(point);
    return href.isEmpty() ? QUrl() : QUrl(href, QUrl::StrictMode);
}

void SelfSizingTextView::resizeEvent(QResizeEvent *event)
{
    // The link stops sit over their words: only a text with links is laid out for them here.
    if (!m_links.isEmpty()) {
        keepDocumentAtWidth();
        placeLinkStops();
    }
    QWidget::resizeEvent(event);
    // The minimum height follows the width; a layout keeps the one it measured at the old width
    // (a row first laid out narrow stays as tall as its text was there) until told.
    if (event->size().width() != event->oldSize().width())
        updateGeometry();
}

void SelfSizingTextView::paintEvent(QPaintEvent *)
{
    keepDocumentAtWidth();
    QPainter painter(this);
    QAbstractTextDocumentLayout::PaintContext context;
    if (m_applied)
        context.palette.setColor(QPalette::Text, m_applied->textColor);
    // A length of 0 means that nothing is selected in this view.
    const auto [start, length] = TranscriptSelectionController::shared().rangeOf(this);
    if (length > 0) {
        QAbstractTextDocumentLayout::Selection selection;
        selection.cursor = QTextCursor(m_document.get());
        // Both ends are held to the text's length, since a cursor cannot be set beyond the end of
        // the document.
        selection.cursor.setPosition(std::min(start, textLength()));
        selection.cursor.setPosition(std::min(start + length, textLength()), QTextCursor::KeepAnchor);
        // The active colours are used in every state, so a selection looks the same when the focus
        // is elsewhere.
        selection.format.setBackground(palette().brush(QPalette::Active, QPalette::Highlight));
        context.selections.append(selection);
    }
    // value() gives a null pointer where there is no stop, so a missing one just draws no
    // highlight.
    if (m_currentLink >= 0 && m_linkStops.value(m_currentLink) && m_linkStops.value(m_currentLink)->hasFocus()) {
        const Link &link = m_links.at(m_currentLink);
        QAbstractTextDocumentLayout::Selection reached;
        reached.cursor = QTextCursor(m_document.get());
        reached.cursor.setPosition(link.start);
        reached.cursor.setPosition(link.start + link.length, QTextCursor::KeepAnchor);
        reached.format.setBackground(palette().brush(QPalette::Active, QPalette::Highlight));
        reached.format.setForeground(palette().brush(QPalette::Active, QPalette::HighlightedText));
        context.selections.append(reached);
    }
    m_document->documentLayout()->draw(&painter, context);
}

// Rebuilds the link list from the document's anchors and fits the stops to it, one for each link
// in reading order. The document must be filled before this is called.
void SelfSizingTextView::findLinks()
{
    // Remembered by address, because the list that the index points into is cleared next.
    const QUrl reached = m_currentLink >= 0 ? m_links.at(m_currentLink).url : QUrl();
    m_links.clear();
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!fragment.isValid() || !format.isAnchor() || format.anchorHref().isEmpty())
                continue;
            const QUrl url(format.anchorHref(), QUrl::StrictMode);
            // A link split into fragments by its styling stays one stop.
            if (!m_links.isEmpty() && m_links.last().url == url
                && m_links.last().start + m_links.last().length == fragment.position()) {
                // A link "see this page" with "this" in bold comes as fragments of 4, 4 and 5
                // characters and ends as one link of 13. A paragraph break takes up a position
                // itself, so a link across it gives two stops.
                m_links.last().length += fragment.length();
                m_links.last().text += fragment.text();
                continue;
            }
            m_links.append({fragment.position(), fragment.length(), url, fragment.text()});
        }
    }
    // Stops are kept by place, so the one that has the focus keeps it when the text is applied again.
    while (m_linkStops.size() > m_links.size())
        delete m_linkStops.takeLast().data();
    for (qsizetype i = 0; i < m_links.size(); ++i) {
        // A stop whose host deleted it has left a null entry, which is filled again in place so
        // that stops and links keep the same indexes.
        if (i < m_linkStops.size() && m_linkStops[i]) {
            static_cast<LinkStop *>(m_linkStops[i].data())->setIndex(int(i));
        } else {
            auto *stop = new LinkStop(*this, int(i), stopHost()); // parent: the host, deleted with this
            if (i < m_linkStops.size())
                m_linkStops[i] = stop;
            else
                m_linkStops.append(stop);
        }
        // A reused stop may now stand for another link, so a screen reader is told that its name
        // may have changed.
        if (QAccessible::isActive()) {
            QAccessibleEvent named(m_linkStops[i], QAccessible::NameChanged);
            QAccessible::updateAccessibility(&named);
        }
    }
    orderLinkStops();
    qsizetype kept = -1;
    for (qsizetype i = 0; i < m_links.size() && kept < 0; ++i) {
        if (m_links.at(i).url == reached)
            kept = i;
    }
    // The current link is kept only if the first link with its address lies under the stop that
    // has the focus; otherwise none is current.
    m_currentLink = kept >= 0 && m_linkStops.value(kept) && m_linkStops.value(kept)->hasFocus() ? int(kept) : -1;
}

// The parent where there is one, which makes the stops siblings of the text; a view without a
// parent holds them itself.
QWidget *SelfSizingTextView::stopHost()
{
    return parentWidget() ? parentWidget() : this;
}

void SelfSizingTextView::orderLinkStops()
{
    // Right after the text in the Tab chain, in reading order, whenever they were made.
    QWidget *previous = this;
    for (const QPointer<QWidget> &stop : std::as_const(m_linkStops)) {
        if (!stop)
            continue;
        // After the view has moved to another parent its stops follow. setParent() hides a widget,
        // and placeLinkStops() at the end shows it again.
        if (stop->parentWidget() != stopHost())
            stop->setParent(stopHost());
        // Tab order can only be set between widgets of the same window.
        if (previous->window() == stop->window())
            QWidget::setTabOrder(previous, stop);
        // Each stop is chained to the one before it: text, first link, second link.
        previous = stop;
    }
    placeLinkStops();
}

// Sets the geometry and visibility of each stop from the laid-out document, which should be at the
// view's width by then or the boxes miss their words.
void SelfSizingTextView::placeLinkStops()
{
    // A sibling's geometry is in the parent's coordinates, so the view's own position is added; a
    // child of the view needs no offset.
    const QPoint offset = stopHost() == this ? QPoint() : pos();
    // Siblings are not hidden along with the view, so its state is carried over to them by hand.
    const bool shown = stopHost() == this || !isHidden();
    for (qsizetype i = 0; i < m_linkStops.size() && i < m_links.size(); ++i) {
        QWidget *stop = m_linkStops[i];
        if (!stop)
            continue;
        // Over the link's first line: where the ring is drawn and where a screen reader says it stands.
        const Link &link = m_links.at(i);
        const QTextBlock block = m_document->findBlock(link.start);
        QTextLayout *layout = block.layout();
        const QTextLine line = layout ? layout->lineForTextPosition(link.start - block.position()) : QTextLine();
        // Stays a single pixel when the link's line is not laid out, so the stop can still take
        // the focus.
        QRect box(0, 0, 1, 1);
        if (line.isValid()) {
            const QPointF origin = m_document->documentLayout()->blockBoundingRect(block).topLeft();
            const int from = link.start - block.position();
            // Cut at the end of the first line: a link at 10 with 20 characters, on a line that
            // ends at 24, is covered from 10 to 24.
            const int to = std::min(from + link.length, line.textStart() + line.textLength());
            const qreal x1 = line.cursorToX(from);
            const qreal x2 = line.cursorToX(to);
            // In right-to-left text the end lies left of the start, hence the smaller x and the
            // absolute width, which is at least 1.
            box = QRectF(origin.x() + std::min(x1, x2), origin.y() + line.y(), std::max<qreal>(1, std::abs(x2 - x1)),
                         line.height())
                      .toAlignedRect();
        }
        stop->setGeometry(box.translated(offset));
        // True when the stop's state is the opposite of the wanted one, so visibility is set only
        // when it changes.
        if (stop->isHidden() == shown)
            stop->setVisible(shown);
        stop->raise();
    }
}

bool SelfSizingTextView::event(QEvent *event)
{
    switch (event->type()) {
    // Qt moves, hides and reparents children along with a widget but not siblings, so the stops
    // are brought along here.
    case QEvent::ParentChange:
        orderLinkStops();
        break;
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::Hide:
        placeLinkStops();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

QList<QUrl> SelfSizingTextView::links() const
{
    QList<QUrl> urls;
    for (const Link &link : m_links)
        urls.append(link.url);
    return urls;
}

QString SelfSizingTextView::currentLinkText() const
{
    return m_currentLink >= 0 ? m_links.at(m_currentLink).text : QString();
}

QList<QWidget *> SelfSizingTextView::linkStops() const
{
    QList<QWidget *> stops;
    for (const QPointer<QWidget> &stop : m_linkStops) {
        if (stop)
            stops.append(stop);
    }
    return stops;
}

void SelfSizingTextView::setCurrentLink(int index)
{
    // -1 stands for no link. An unchanged index returns early and saves a repaint.
    if (index == m_currentLink)
        return;
    m_currentLink = index;
    update();
}

void SelfSizingTextView::openLink(int index)
{
    // An index that no longer fits the list opens nothing.
    if (index >= 0 && index < m_links.size())
        ExternalOpener::openWebLink(m_links.at(index).url);
}

void SelfSizingTextView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    TranscriptSelectionController &selection = TranscriptSelectionController::shared();
    const QPointF point = event->position();
    // Tested before the link, so a Shift-click on a link extends the selection and does not open
    // it.
    if ((event->modifiers() & Qt::ShiftModifier) && selection.takesPartInSelection(this)) {
        selection.continueDrag(selection.toDocument(this, point));
        m_dragging = true;
        m_moved = true; // an extension always ends as a selection
        return;
    }
    // A press on a link only remembers it; opening waits for the release, and no drag begins.
    m_pressedLink = linkAt(point);
    if (!m_pressedLink.isEmpty()) {
        selection.clear();
        return;
    }
    selection.beginDrag(this, point);
    m_dragging = true;
    // Lets the release tell a plain click from a drag.
    m_moved = false;
}

void SelfSizingTextView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging && (event->buttons() & Qt::LeftButton)) {
        m_moved = true;
        TranscriptSelectionController &selection = TranscriptSelectionController::shared();
        selection.dragMovedTo(selection.toDocument(this, event->position()));
        return;
    }
    // Reached without a pressed button too, because mouse tracking is on: the hand shows over a
    // link, the beam elsewhere.
    setCursor(linkAt(event->position()).isEmpty() ? Qt::IBeamCursor : Qt::PointingHandCursor);
}

void SelfSizingTextView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (!m_pressedLink.isEmpty()) {
        // Taken and emptied in one step, so the next release does not find an old link.
        const QUrl link = std::exchange(m_pressedLink, QUrl());
        // Opens only if the release is over the same address; moving off the link first cancels
        // it.
        if (linkAt(event->position()) == link)
            ExternalOpener::openWebLink(link);
        return;
    }
    if (!m_dragging)
        return;
    m_dragging = false;
    TranscriptSelectionController &selection = TranscriptSelectionController::shared();
    // A click that never moved selects nothing and removes the selection there was.
    if (m_moved)
        selection.endDrag(this);
    else
        selection.clear();
}

void SelfSizingTextView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || textLength() == 0)
        return;
    // Another release follows the double click; with the drag ended here, it returns early and
    // does not clear the word just selected.
    m_dragging = false;
    QTextCursor cursor(m_document.get());
    cursor.setPosition(characterAt(event->position()));
    cursor.select(QTextCursor::WordUnderCursor);
    // The controller takes a start and a length, not two ends: a word from 6 to 11 is passed as 6
    // and 5.
    TranscriptSelectionController::shared().selectWithin(
        this, {cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()});
}

void SelfSizingTextView::keyPressEvent(QKeyEvent *event)
{
    TranscriptSelectionController &selection = TranscriptSelectionController::shared();
    if (event->matches(QKeySequence::Copy)) {
        // The key is used up even when this view has no part in the selection, so the clipboard is
        // then left alone.
        if (selection.takesPartInSelection(this))
            selection.copySelection(QGuiApplication::clipboard());
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selection.selectAll(this);
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_currentLink >= 0) {
        openLink(m_currentLink);
        return;
    }
    QWidget::keyPressEvent(event);
}

// Builds the menu without showing it, and the caller owns it. "Copy message" is there only when a
// handler for it has been set.
std::unique_ptr<QMenu> SelfSizingTextView::makeContextMenu()
{
    auto menu = std::make_unique<QMenu>(this);
    if (m_copyMessage) {
        menu->addAction(tr("Copy message"), this, [this] {
            // Asked again at the click, as the handler could have been unset since the menu was
            // built.
            if (m_copyMessage)
                m_copyMessage();
        });
        menu->addSeparator();
    }
    TranscriptSelectionController &selection = TranscriptSelectionController::shared();
    QAction *copy = menu->addAction(
        tr("Copy"), this, [] { TranscriptSelectionController::shared().copySelection(QGuiApplication::clipboard()); });
    // Settled when the menu is built: "Copy" is off unless this view takes part in the selection.
    copy->setEnabled(selection.takesPartInSelection(this));
    menu->addAction(tr("Select All"), this, [this] { TranscriptSelectionController::shared().selectAll(this); });
    return menu;
}

void SelfSizingTextView::contextMenuEvent(QContextMenuEvent *event)
{
    const std::unique_ptr<QMenu> menu = makeContextMenu();
    menu->exec(event->globalPos());
}

} // namespace quillstead
