#include "app/Main/Thread/SelfSizingTextView.h"

#include "app/Main/Thread/TranscriptSelection.h"
#include "app/Services/Desktop/ExternalOpener.h"
#include "ui/DesignTokens.h"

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

#include <cmath>

namespace quillstead {

QString LinkifiedTextContent::styleKey() const
{
    QString key = font.key() + QChar(0x1F) + QString::number(textColor.rgba(), 16) + u','
        + QString::number(linkColor.rgba(), 16);
    for (const InlineRun &run : text.runs) {
        if (!run.styles && run.link.isEmpty())
            continue;
        key += QChar(0x1F) + QString::number(run.start) + u',' + QString::number(run.length) + u','
            + QString::number(run.styles.toInt()) + u',' + run.link.toString();
    }
    return key;
}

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
            const QFont mono = AppFont::geistMono(1);
            font.setFamilies(mono.families());
            font.setStyleHint(QFont::Monospace);
            if (font.pointSizeF() > 0)
                font.setPointSizeF(font.pointSizeF() * 0.92);
            format.setBackground(AppColor::soft());
        }
        format.setFont(font);
        format.setForeground(content.textColor);
        if (!run.link.isEmpty()) {
            format.setAnchor(true);
            format.setAnchorHref(run.link.toString(QUrl::FullyEncoded));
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
    const qreal usedWidth = std::min<qreal>(document->idealWidth(), width);
    const QSizeF measured(std::ceil(usedWidth), std::ceil(laidOut.height()));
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

QSizeF size(const LinkifiedTextContent &content, qreal width, QTextDocument &filled)
{
    return measure(content, width, &filled);
}

void layOut(QTextDocument &document, qreal width)
{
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

namespace {

class StaticTextAccessible : public QAccessibleWidget
{
public:
    explicit StaticTextAccessible(SelfSizingTextView *view)
        : QAccessibleWidget(view, QAccessible::StaticText)
    {
    }
    QAccessible::Role role() const override
    {
        return view()->currentLink() >= 0 ? QAccessible::Link : QAccessible::StaticText;
    }
    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name && view()->currentLink() >= 0)
            return view()->currentLinkText();
        if (kind == QAccessible::Name || kind == QAccessible::Value)
            return view()->plainText();
        return QAccessibleWidget::text(kind);
    }

private:
    SelfSizingTextView *view() const { return static_cast<SelfSizingTextView *>(widget()); }
};

QAccessibleInterface *accessibleFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("quillstead::SelfSizingTextView") && object && object->isWidgetType())
        return new StaticTextAccessible(static_cast<SelfSizingTextView *>(object));
    return nullptr;
}

} // namespace

SelfSizingTextView::SelfSizingTextView(QWidget *parent)
    : QWidget(parent)
    , m_document(std::make_unique<QTextDocument>())
{
    static const bool registered = [] {
        QAccessible::installFactory(accessibleFactory);
        return true;
    }();
    Q_UNUSED(registered);
    m_document->setDocumentMargin(0);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    setCursor(Qt::IBeamCursor);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

SelfSizingTextView::~SelfSizingTextView()
{
    TranscriptSelectionController &selection = TranscriptSelectionController::shared();
    if (selection.isParticipant(this))
        selection.clear();
}

void SelfSizingTextView::apply(const LinkifiedTextContent &content)
{
    if (m_applied && *m_applied == content)
        return;
    TranscriptSelectionController &selection = TranscriptSelectionController::shared();
    if (m_applied && selection.isParticipant(this))
        selection.clear();
    m_applied = content;
    fillDocument(*m_document, content);
    findLinks();
    m_sizeByWidth.clear();
    updateGeometry();
    update();
}

QString SelfSizingTextView::plainText() const
{
    return m_applied ? m_applied->text.text : QString();
}

QSizeF SelfSizingTextView::measuredSize(std::optional<qreal> proposedWidth)
{
    const qreal rounded = std::round(std::max<qreal>(proposedWidth.value_or(1), 1) * 2) / 2;
    const qreal key = proposedWidth ? rounded : unlimitedWidth;
    if (!m_sizeByWidth.isEmpty()) {
        if (const auto hit = m_sizeByWidth.constFind(key); hit != m_sizeByWidth.constEnd())
            return *hit;
    }
    if (!m_applied)
        return QSizeF(0, 0);
    // Measured with this view's own document, filled already; it is set back to the view's width
    // before it is drawn or hit, and is laid out again only if that width is another.
    const QSizeF measured = TextMeasurer::size(*m_applied, key, *m_document);
    const QSizeF result(proposedWidth ? rounded : measured.width(), measured.height());
    if (m_sizeByWidth.size() >= widthCacheCapacity)
        m_sizeByWidth.clear();
    m_sizeByWidth.insert(key, result);
    return result;
}

int SelfSizingTextView::heightForWidth(int width) const
{
    return int(std::ceil(const_cast<SelfSizingTextView *>(this)->measuredSize(qreal(width)).height()));
}

QSize SelfSizingTextView::sizeHint() const
{
    const QSizeF natural = const_cast<SelfSizingTextView *>(this)->measuredSize(std::nullopt);
    return QSize(int(std::ceil(natural.width())), int(std::ceil(natural.height())));
}

QSize SelfSizingTextView::minimumSizeHint() const
{
    return QSize(1, heightForWidth(std::max(1, width())));
}

void SelfSizingTextView::keepDocumentAtWidth() const
{
    // Setting a width lays the whole document out again, even the width it has.
    const qreal shown = std::max(1, width());
    if (m_document->textWidth() != shown)
        TextMeasurer::layOut(*m_document, shown);
}

int SelfSizingTextView::textLength() const
{
    return std::max(0, m_document->characterCount() - 1);
}

int SelfSizingTextView::characterAt(const QPointF &point) const
{
    if (textLength() == 0)
        return 0;
    keepDocumentAtWidth();
    const int position = m_document->documentLayout()->hitTest(point, Qt::FuzzyHit);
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
    const auto [start, length] = TranscriptSelectionController::shared().rangeOf(this);
    if (length > 0) {
        QAbstractTextDocumentLayout::Selection selection;
        selection.cursor = QTextCursor(m_document.get());
        selection.cursor.setPosition(std::min(start, textLength()));
        selection.cursor.setPosition(std::min(start + length, textLength()), QTextCursor::KeepAnchor);
        selection.format.setBackground(palette().brush(QPalette::Active, QPalette::Highlight));
        context.selections.append(selection);
    }
    if (m_currentLink >= 0 && hasFocus()) {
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

void SelfSizingTextView::findLinks()
{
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
                m_links.last().length += fragment.length();
                m_links.last().text += fragment.text();
                continue;
            }
            m_links.append({fragment.position(), fragment.length(), url, fragment.text()});
        }
    }
    setFocusPolicy(m_links.isEmpty() ? Qt::ClickFocus : Qt::StrongFocus);
    qsizetype kept = -1;
    for (qsizetype i = 0; i < m_links.size() && kept < 0; ++i) {
        if (m_links.at(i).url == reached)
            kept = i;
    }
    m_currentLink = hasFocus() ? int(kept) : -1;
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

void SelfSizingTextView::setCurrentLink(int index)
{
    if (index == m_currentLink)
        return;
    m_currentLink = index;
    update();
    if (QAccessible::isActive()) {
        QAccessibleEvent named(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&named);
        if (hasFocus() && index >= 0) {
            QAccessibleEvent focused(this, QAccessible::Focus);
            QAccessible::updateAccessibility(&focused);
        }
    }
}

void SelfSizingTextView::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    if (m_links.isEmpty())
        return;
    if (event->reason() == Qt::TabFocusReason)
        setCurrentLink(0);
    else if (event->reason() == Qt::BacktabFocusReason)
        setCurrentLink(int(m_links.size()) - 1);
}

void SelfSizingTextView::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    // A menu opened from the text keeps the link it was opened on.
    if (event->reason() != Qt::PopupFocusReason)
        setCurrentLink(-1);
}

bool SelfSizingTextView::focusNextPrevChild(bool next)
{
    if (hasFocus() && m_currentLink >= 0) {
        const int step = m_currentLink + (next ? 1 : -1);
        if (step >= 0 && step < m_links.size()) {
            setCurrentLink(step);
            return true;
        }
    }
    return QWidget::focusNextPrevChild(next);
}

void SelfSizingTextView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    TranscriptSelectionController &selection = TranscriptSelectionController::shared();
    const QPointF point = event->position();
    if ((event->modifiers() & Qt::ShiftModifier) && selection.takesPartInSelection(this)) {
        selection.continueDrag(selection.toDocument(this, point));
        m_dragging = true;
        m_moved = true; // an extension always ends as a selection
        return;
    }
    m_pressedLink = linkAt(point);
    if (!m_pressedLink.isEmpty()) {
        selection.clear();
        return;
    }
    selection.beginDrag(this, point);
    m_dragging = true;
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
    setCursor(linkAt(event->position()).isEmpty() ? Qt::IBeamCursor : Qt::PointingHandCursor);
}

void SelfSizingTextView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (!m_pressedLink.isEmpty()) {
        const QUrl link = std::exchange(m_pressedLink, QUrl());
        if (linkAt(event->position()) == link)
            ExternalOpener::openWebLink(link);
        return;
    }
    if (!m_dragging)
        return;
    m_dragging = false;
    TranscriptSelectionController &selection = TranscriptSelectionController::shared();
    if (m_moved)
        selection.endDrag(this);
    else
        selection.clear();
}

void SelfSizingTextView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || textLength() == 0)
        return;
    m_dragging = false;
    QTextCursor cursor(m_document.get());
    cursor.setPosition(characterAt(event->position()));
    cursor.select(QTextCursor::WordUnderCursor);
    TranscriptSelectionController::shared().selectWithin(
        this, {cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()});
}

void SelfSizingTextView::keyPressEvent(QKeyEvent *event)
{
    TranscriptSelectionController &selection = TranscriptSelectionController::shared();
    if (event->matches(QKeySequence::Copy)) {
        if (selection.takesPartInSelection(this))
            selection.copySelection(QGuiApplication::clipboard());
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selection.selectAll(this);
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_currentLink >= 0) {
        ExternalOpener::openWebLink(m_links.at(m_currentLink).url);
        return;
    }
    QWidget::keyPressEvent(event);
}

std::unique_ptr<QMenu> SelfSizingTextView::makeContextMenu()
{
    auto menu = std::make_unique<QMenu>(this);
    if (m_copyMessage) {
        menu->addAction(tr("Copy message"), this, [this] {
            if (m_copyMessage)
                m_copyMessage();
        });
        menu->addSeparator();
    }
    TranscriptSelectionController &selection = TranscriptSelectionController::shared();
    QAction *copy = menu->addAction(
        tr("Copy"), this, [] { TranscriptSelectionController::shared().copySelection(QGuiApplication::clipboard()); });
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
