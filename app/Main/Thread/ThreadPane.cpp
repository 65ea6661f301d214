/*
 * Shows one chat thread as a column of header, optional mirror banner, one of three stacked areas
 * and the composer. Setters for messages and their live state store the value and call refresh(),
 * which picks the area, groups the newest messages into entries and passes the entries' keys to
 * the list content. The content calls back through hooks to build or estimate single entries by
 * index, so m_entries has to match the keys it was given. Delayed work (pinning to the end,
 * revealing a message, noticing that the wheel is quiet) runs in detached coroutines that check
 * the pane again after each sleep.
 */
#include "app/Main/Thread/ThreadPane.h"

#include "app/Main/Thread/Cards/CardActions.h"

#include "app/Main/Composer/FileDrop.h"
#include "app/Main/Design/CardFrame.h"
#include "app/Main/Design/ChannelMark.h"
#include "app/Main/Setup/SetupChecklistViews.h"
#include "app/Main/Thread/AssistantBrief.h"
#include "app/Main/Thread/CapabilityShowcase.h"
#include "app/Main/Thread/EmptyMainState.h"
#include "app/Main/Thread/MessageRowRules.h"
#include "app/Main/Thread/ThreadFocus.h"
#include "app/Main/Thread/ThreadHeader.h"
#include "app/Main/Thread/ThreadListContent.h"
#include "app/Main/Thread/ThreadViewParts.h"
#include "app/Services/Diagnostics/PerfTrace.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "ui/BrandMark.h"
#include "ui/DesignTokens.h"
#include "ui/Ground.h"
#include "ui/ScrollAreaAccess.h"
#include "ui/SymbolGlyphs.h"
#include "ui/TextLabel.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

Q_LOGGING_CATEGORY(threadScrollLog, "com.quillstead.thread-scroll")

namespace quillstead {

namespace {

// Quiet time after the last wheel event before a burst of wheel events counts as ended; see
// wheelSettles().
constexpr int wheelIdleMs = 250;

class Hairline : public QWidget
{
public:
    explicit Hairline(QWidget *parent)
        : QWidget(parent)
    {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), AppColor::hairline()); }
};

// Draws an arrow and the button's text over the capsule, laid out from the left edge. paintEvent()
// and sizeHint() share the gaps of 13 and 7 and the arrow font, so a change to one has to be made
// in the other.
class CapsulePushButton : public CapsuleButton
{
public:
    using CapsuleButton::CapsuleButton;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // The base goes first, or its painting would cover the arrow and the label.
        CapsuleButton::paintEvent(event);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(AppColor::muted());
        const QString arrow = SymbolGlyphs::text(u"arrow.up");
        const QFont arrowFont = SymbolGlyphs::font(10);
        // Measured in the arrow's own font, not the button's, because the label starts right after
        // this width.
        const int arrowWidth = QFontMetrics(arrowFont).horizontalAdvance(arrow);
        painter.setFont(arrowFont);
        painter.drawText(QRect(13, 0, arrowWidth, height()), Qt::AlignVCenter, arrow);
        painter.setFont(font());
        painter.drawText(QRect(13 + arrowWidth + 7, 0, width(), height()), Qt::AlignVCenter, text());
    }

    QSize sizeHint() const override
    {
        const int arrowWidth = QFontMetrics(SymbolGlyphs::font(10)).horizontalAdvance(SymbolGlyphs::text(u"arrow.up"));
        const QFontMetrics metrics(font());
        // An arrow 10 wide and a label 100 wide give 13 + 10 + 7 + 100 + 13 = 143; the last 13 is
        // the right margin, matching the left one.
        return {13 + arrowWidth + 7 + metrics.horizontalAdvance(text()) + 13, metrics.height() + 14};
    }
};

// Rounded ground of the mirror banner: the fill fades in from nothing at the left to the soft
// colour at the right, with a thin outline on top.
class MirrorGround : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // Half a pixel in on each side, so the 1-wide outline falls on whole pixels and is not cut
        // in half by the widget's edge.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        QLinearGradient ground(rect().topLeft(), rect().topRight());
        ground.setColorAt(0, Qt::transparent);
        ground.setColorAt(1, AppColor::soft());
        painter.fillPath(shape, ground);
        painter.setPen(QPen(AppColor::hairlineStrong(), 1));
        painter.drawPath(shape);
    }
};

// A drop that can leave a file to attach: a local file, or file data (an image dragged out of a
// browser) that staging copies into one. A web link alone leaves nothing and is refused.
bool holdsFiles(const QMimeData *data)
{
    // The pointer is dereferenced below, so null stops here, as does data that carries no URL at
    // all.
    if (!data || !data->hasUrls())
        return false;
    const QList<DropItem> items = DroppedFileResolver::items(*data);
    // One usable item is enough: a web link dropped together with a local file is accepted.
    return std::any_of(items.cbegin(), items.cend(), [](const DropItem &item) {
        return (item.url && item.url->isLocalFile() && !item.url->toLocalFile().isEmpty()) || item.representation;
    });
}

// A thread is stamped on every change of its messages; its header and banner show none of the stamp.
bool showsAlike(ChatSession thread, const ChatSession &other)
{
    // The session is taken by value, so its stamp can be overwritten here without touching the
    // caller's; any other difference that operator== sees still counts as a visible change.
    thread.updatedAt = other.updatedAt;
    return thread == other;
}

} // namespace

// The day's label between two hairlines that share the spare width equally, which keeps the label
// in the middle.
DayDivider::DayDivider(const QString &label, QWidget *parent)
    : QWidget(parent)
    , m_label(label)
{
    setObjectName(QStringLiteral("dayDivider"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(new Hairline(this), 1, Qt::AlignVCenter);
    auto *text
        = textLabel(label.toUpper(), trackedMono(11, 0.4), AppColor::muted2(), QStringLiteral("dayDividerLabel"), this);
    // Capitals are only the look: a screen reader would spell them out.
    text->setAccessibleName(label);
    // Fixed, so that the hairlines and not the label take up a change of width.
    text->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    row->addWidget(text);
    row->addWidget(new Hairline(this), 1, Qt::AlignVCenter);
}

// The widget spans the list's column while the button inside keeps its own size in the middle; a
// click is passed on as loadRequested.
LoadEarlierButton::LoadEarlierButton(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("loadEarlier"));
    auto *row = new QVBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 4);
    m_button = new CapsulePushButton(this);
    m_button->setObjectName(QStringLiteral("loadEarlierButton"));
    m_button->setFont(AppFont::geist(12, QFont::Medium));
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setFlat(true);
    row->addWidget(m_button, 0, Qt::AlignHCenter);
    connect(m_button, &QPushButton::clicked, this, &LoadEarlierButton::loadRequested);
}

void LoadEarlierButton::setRemaining(qsizetype remaining)
{
    // Every publish asks; a screen reader is told of each naming, the same name too.
    const QString text = MessageWindow::loadEarlierText(remaining);
    if (text == m_button->text())
        return;
    m_button->setText(text);
    m_button->setAccessibleName(text);
    // sizeHint() measures the text, so the layout has to ask for it again when the wording gets
    // longer or shorter.
    m_button->updateGeometry();
}

// Joins the source label, a dot and the channel's name: the label "Live mirror" from
// rebuildChrome() gives "Live mirror · ", then the name, then " thread".
QString MirrorBanner::text(ThreadChannel channel, const QString &sourceLabel)
{
    // No sync time reaches the banner yet, so it names none.
    return sourceLabel + QStringLiteral(" · ") + ChannelColor::name(channel) + QStringLiteral(" thread");
}

// The outer margins stay unpainted; the ground inside them holds the mark, the text and the live
// label, which the stretch pushes to the right end. The texts are set once, so a changed thread
// gets a new banner from rebuildChrome().
MirrorBanner::MirrorBanner(ThreadChannel channel, const QString &sourceLabel, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("mirrorBanner"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(22, 12, 22, 0);
    auto *ground = new MirrorGround(this);
    outer->addWidget(ground);
    auto *row = new QHBoxLayout(ground);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    row->addWidget(new ChannelMark(channel, 16, ground));
    m_text = textLabel(text(channel, sourceLabel), AppFont::geist(11.5), AppColor::muted(),
                       QStringLiteral("mirrorText"), ground);
    row->addWidget(m_text);
    row->addStretch();
    row->addWidget(textLabel(QStringLiteral("↻ LIVE"), trackedMono(10, 0.4), AppColor::muted2(),
                             QStringLiteral("mirrorLive"), ground));
}

QString MirrorBanner::shownText() const
{
    return m_text->text();
}

// Builds the skeleton that stays for the pane's life; the header, the banner, the briefs with
// their sections and the composer are swapped later. refresh() comes last because it uses the
// areas, the list content and m_focus.
ThreadPane::ThreadPane(MessageRowServices services, QWidget *parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_dropFolder(DroppedFileResolver::defaultFolder())
{
    setObjectName(QStringLiteral("threadPane"));
    setAcceptDrops(true);
    setGround(this, AppColor::bgElev());

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    m_mirrorHolder = new QWidget(this);
    m_mirrorHolder->setObjectName(QStringLiteral("mirrorHolder"));
    auto *mirrorLayout = new QVBoxLayout(m_mirrorHolder);
    mirrorLayout->setContentsMargins(0, 0, 0, 0);
    m_mirrorHolder->hide();

    m_areas = new QStackedWidget(this);
    m_scroll = new QScrollArea(m_areas);
    m_scroll->setObjectName(QStringLiteral("threadScroll"));
    m_scroll->setAccessibleName(QStringLiteral("Conversation"));
    ScrollAreaAccess::scrollsByKeys(*m_scroll);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Always shown, so the viewport keeps its width when the list outgrows it and the rows need no
    // new measuring for that. placeComposer() counts on the bar's width being taken at all times.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The content knows only keys and heights; what an entry is stays in m_entries. An index
    // passed to a hook is an index into that list.
    ThreadListContent::Hooks hooks;
    hooks.build = [this](qsizetype index, QWidget *parent) { return buildEntry(index, parent); };
    hooks.estimate = [this](qsizetype index, int width) { return estimateEntry(index, width); };
    hooks.widthChanged = [](QWidget *entry, int width) {
        // Day dividers are not rows and fall through the cast: their layout follows whatever width
        // they are given.
        if (auto *row = qobject_cast<MessageRow *>(entry))
            row->setContentWidth(width);
    };
    m_content = new ThreadListContent(*m_scroll, std::move(hooks));
    m_listTop = new QWidget(m_content);
    m_listTop->setObjectName(QStringLiteral("threadListTop"));
    auto *top = new QVBoxLayout(m_listTop);
    top->setContentsMargins(0, 0, 0, 4);
    top->setSpacing(18);
    m_listTop->hide();
    m_loadEarlier = new LoadEarlierButton(m_content);
    m_loadEarlier->hide();
    connect(m_loadEarlier, &LoadEarlierButton::loadRequested, this, &ThreadPane::loadEarlier);
    m_content->setHeader({m_listTop, m_loadEarlier});
    // A divider is one line in this font, so one measurement serves as the estimate for all of
    // them. It has to stay the font of the label in DayDivider.
    m_dividerHeight = QFontMetrics(trackedMono(11, 0.4)).height();
    m_areas->addWidget(m_scroll);

    auto *doorScroll = new QScrollArea(m_areas);
    doorScroll->setObjectName(QStringLiteral("assistantFrontDoor"));
    doorScroll->setAccessibleName(QStringLiteral("Ondi"));
    ScrollAreaAccess::holdControls(*doorScroll);
    doorScroll->setWidgetResizable(true);
    doorScroll->setFrameShape(QFrame::NoFrame);
    auto *door = new QWidget(doorScroll);
    door->setObjectName(QStringLiteral("frontDoorContent"));
    m_frontDoorLayout = new QVBoxLayout(door);
    m_frontDoorLayout->setContentsMargins(22, 28, 22, 8);
    m_frontDoorLayout->setSpacing(18);
    doorScroll->setWidget(door);
    m_frontDoor = doorScroll;
    m_areas->addWidget(m_frontDoor);

    // No thread is set yet, so this id is that of a default-made session; setThread() passes the
    // real one on.
    m_emptyHints = new EmptyMainState(m_assistantKeyLabel, m_thread.id, m_areas);
    m_emptyHints->setAssistantKeyReaches(m_assistantKeyReach);
    m_areas->addWidget(m_emptyHints);

    // Keeps the composer's place until setComposer() swaps in a real one.
    m_composer = new QWidget(this);
    m_composer->setObjectName(QStringLiteral("composerSlot"));
    m_composer->setMinimumHeight(56);

    m_header = new ThreadHeader(m_thread, true, this);
    m_layout->addWidget(m_header);
    m_layout->addWidget(m_mirrorHolder);
    m_layout->addWidget(m_areas, 1);
    m_layout->addWidget(m_composer);

    m_dropOverlay = new FileDropOverlay(this); // parent: this
    m_dropOverlay->hide();

    // Scroll phases: the bar held down, and wheel bursts that end after a quiet spell.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::sliderPressed, this,
            [this] { setScrollPhase(true, m_wheeling); });
    connect(m_scroll->verticalScrollBar(), &QScrollBar::sliderReleased, this,
            [this] { setScrollPhase(false, m_wheeling); });
    // Wheel events over the list reach the viewport first, so eventFilter() watches that and not
    // the scroll area.
    m_scroll->viewport()->installEventFilter(this);
    // Has to exist before refresh(), which reaches it without a null check on some paths.
    m_focus = std::make_unique<ThreadFocus>(*this, [this] { return focusBlocks(); });
    refresh();
}

CardActions *ThreadPane::cardActions() const
{
    return m_services.cards.data();
}

// Defaulted here, where ThreadFocus is a complete type, as a std::unique_ptr needs in order to
// delete it.
ThreadPane::~ThreadPane() = default;

int ThreadPane::contentWidthFor(double paneWidth)
{
    return ThreadColumn::widthFor(paneWidth);
}

int ThreadPane::contentWidth() const
{
    return m_content->columnWidth();
}

// An assistant thread gets no banner, even when its channel is slack.
bool ThreadPane::shouldShowMirror(const ChatSession &thread)
{
    return !thread.isAssistant() && thread.channel == ThreadChannel::slack;
}

// Takes a new state of the thread. An equal session passes only its messages on; the same id with
// other fields keeps the list's rows; another id starts the list over. Messages left out mean
// "keep what is held" for the same thread and "none yet" after a switch.
void ThreadPane::setThread(const ChatSession &thread, const std::optional<QList<ChatMessage>> &messages)
{
    if (m_hasThread && thread == m_thread) {
        if (messages)
            setMessages(*messages);
        return;
    }
    // Both flags compare with the thread held so far, so they are worked out before m_thread is
    // overwritten.
    const bool switched = !m_hasThread || thread.id != m_thread.id;
    const bool chromeChanged = switched || !showsAlike(thread, m_thread);
    m_hasThread = true;
    m_thread = thread;
    if (switched) {
        // Rows, header and banner start over for another thread; the window stays.
        m_content->clear();
        m_entries.clear();
        m_hidden = 0;
        // Otherwise the last thread's messages would be drawn under the new id when the call
        // brings none of its own.
        m_messages.clear();
        // Either of these two steps makes rebuildListTop() build again: an unset style equals
        // neither true nor false, and deleting the brief clears its guarded pointer.
        m_listTopStandalone.reset();
        delete m_listBrief;
    }
    if (messages)
        m_messages = *messages;
    m_emptyHints->setThreadId(m_thread.id);
    // Made again, the header would be hidden and shown to a screen reader on every reply.
    if (chromeChanged)
        rebuildChrome();
    refresh();
}

// A strip may live on the front door and another at the top of the list, so all are looked up.
// Strips made later read the stored label in frontDoorSections().
void ThreadPane::setAssistantKeyLabel(const QString &label)
{
    m_assistantKeyLabel = label;
    m_emptyHints->setAssistantKeyLabel(label);
    for (SetupStrip *strip : findChildren<SetupStrip *>())
        strip->setAssistantKeyLabel(label);
}

void ThreadPane::setAssistantKeyReaches(KeyReach reach)
{
    m_assistantKeyReach = reach;
    m_emptyHints->setAssistantKeyReaches(reach);
    for (SetupStrip *strip : findChildren<SetupStrip *>())
        strip->setAssistantKeyReaches(reach);
}

// No comparison first, unlike the setters below: refresh() weighs the old signal against the new
// one and decides from that whether to scroll.
void ThreadPane::setMessages(const QList<ChatMessage> &messages)
{
    m_messages = messages;
    refresh();
}

// Keyed by message id. Rows on screen take the change through refreshList(); the others read it in
// rowState() when they are built.
void ThreadPane::setLiveStatus(const QHash<QString, QString> &liveStatus)
{
    if (liveStatus == m_liveStatus)
        return;
    m_liveStatus = liveStatus;
    refresh();
}

void ThreadPane::setWorkSteps(const QHash<QString, WorkStepList> &workSteps)
{
    if (workSteps == m_workSteps)
        return;
    m_workSteps = workSteps;
    refresh();
}

void ThreadPane::setQueuedIds(const QSet<QString> &queuedIds)
{
    if (queuedIds == m_queuedIds)
        return;
    m_queuedIds = queuedIds;
    refresh();
}

// Updates the briefs in place, so nothing is rebuilt and no control is lost; a brief made later
// starts from the stored inputs.
void ThreadPane::setFrontDoorInputs(const FrontDoorInputs &inputs)
{
    if (inputs == m_frontDoorInputs)
        return;
    m_frontDoorInputs = inputs;
    // Both can exist at once: the front door keeps its brief after the thread's first message has
    // brought up the list. Either may be null.
    for (AssistantBrief *brief : {m_doorBrief.data(), m_listBrief.data()}) {
        if (brief)
            brief->setInputs(inputs.firstName, FrontDoor::handledRows(inputs.counts),
                             FrontDoor::needsCount(inputs.counts));
    }
}

AssistantBrief *ThreadPane::brief() const
{
    if (area() == Area::frontDoor)
        return m_doorBrief;
    return m_thread.isAssistant() ? m_listBrief.data() : nullptr;
}

// Style apart, the brief at the door and the one in the list are made alike; the caller puts it in
// a layout.
AssistantBrief *ThreadPane::makeBrief(bool standalone, QWidget *parent)
{
    auto *brief = new AssistantBrief(m_frontDoorInputs.firstName, FrontDoor::handledRows(m_frontDoorInputs.counts),
                                     FrontDoor::needsCount(m_frontDoorInputs.counts),
                                     standalone ? AssistantBrief::Style::standalone : AssistantBrief::Style::bubble,
                                     Clock::shared().now(), parent);
    connect(brief, &AssistantBrief::openRequested, this, &ThreadPane::openScreenRequested);
    // A redraw may leave new controls behind, so the tab order has to be worked out again.
    connect(brief, &AssistantBrief::redrawn, this, [this] { invalidateFocusOrder(); });
    return brief;
}

// Makes a fresh set for each place it is used in, the front door or the list's top. The parts sit
// directly in the outer layout because focusBlocks() walks that layout's items to give each part
// its own place in the tab order.
QWidget *ThreadPane::frontDoorSections(QWidget *parent)
{
    auto *sections = new QWidget(parent); // parent: the caller's
    sections->setObjectName(QStringLiteral("frontDoorSections"));
    auto *stack = new QVBoxLayout(sections);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(18);
    SetupStrip *setup = SetupStrip::createBound(m_assistantKeyLabel, sections);
    setup->setAssistantKeyReaches(m_assistantKeyReach);
    setup->setMaximumWidth(QWIDGETSIZE_MAX); // the front door stretches it to the full width
    connect(setup, &SetupStrip::addIntegrationsRequested, this, &ThreadPane::addIntegrationsRequested);
    connect(setup, &SetupStrip::startTourRequested, this,
            [this] { Q_EMIT openScreenRequested(FrontDoor::Screen::helpers); });
    connect(setup, &SetupStrip::redrawn, this, [this] { invalidateFocusOrder(); });
    stack->addWidget(setup);
    auto *showcase = new CapabilityShowcase(sections);
    // As wide as the strips above and below it: capped, it left a blank band beside its fade.
    showcase->setMaximumWidth(QWIDGETSIZE_MAX);
    // A pick here goes to the composer as text to fill in, while a pick from the suggestions below
    // leaves through suggestionSent.
    connect(showcase, &CapabilityShowcase::picked, this, &ThreadPane::composerFillRequested);
    stack->addWidget(showcase);
    auto *ask = new QWidget(sections);
    ask->setObjectName(QStringLiteral("justAsk"));
    auto *askStack = new QVBoxLayout(ask);
    askStack->setContentsMargins(0, 0, 0, 0);
    askStack->setSpacing(8);
    askStack->addWidget(textLabel(QStringLiteral("OR JUST ASK"), trackedMono(10, 1.3), AppColor::muted(),
                                  QStringLiteral("justAskCaption"), ask));
    auto *strip = new SuggestionStrip(FrontDoor::starterSuggestions(), ask);
    connect(strip, &SuggestionStrip::picked, this, &ThreadPane::suggestionSent);
    askStack->addWidget(strip);
    stack->addWidget(ask);
    return sections;
}

// Leaves the tab order to the caller: refresh() invalidates it right after.
void ThreadPane::rebuildFrontDoor()
{
    // takeAt() hands the item over, and deleting an item does not delete its widget, so both go.
    // The stretch at the end has no widget, and deleting null does nothing.
    while (QLayoutItem *item = m_frontDoorLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QWidget *content = m_frontDoorLayout->parentWidget();
    m_doorBrief = makeBrief(true, content);
    m_frontDoorLayout->addWidget(m_doorBrief);
    m_doorSections = frontDoorSections(content);
    m_frontDoorLayout->addWidget(m_doorSections);
    // Takes the spare height, so the brief and the sections stay at the top of a tall pane.
    m_frontDoorLayout->addStretch();
}

// Fills the list's header for an assistant thread and hides it for others. If thread A was empty
// at the front door and then gets a message, m_frontDoorThreadId is A and the full brief with its
// sections stays in view; a thread that opens with messages gets the bubble brief alone.
void ThreadPane::rebuildListTop()
{
    if (!m_thread.isAssistant()) {
        m_listTop->hide();
        return;
    }
    // After the empty front door the list keeps the standalone brief and the sections.
    const bool standalone = m_frontDoorThreadId == m_thread.id;
    // refresh() comes here on each change, so a header that already fits is left alone; rebuilding
    // it would take away controls that may hold the focus.
    if (m_listTopStandalone == standalone && m_listBrief)
        return;
    m_listTopStandalone = standalone;
    auto *top = static_cast<QVBoxLayout *>(m_listTop->layout());
    while (QLayoutItem *item = top->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_listBrief = makeBrief(standalone, m_listTop);
    top->addWidget(m_listBrief);
    // Null in the bubble style, which focusBlocks() reads as a list top without separate parts.
    m_listSections = standalone ? frontDoorSections(m_listTop) : nullptr;
    if (m_listSections)
        top->addWidget(m_listSections);
    m_listTop->show();
    m_focus->invalidate();
}

void ThreadPane::invalidateFocusOrder()
{
    if (m_focus)
        m_focus->invalidate();
}

// The header is given this flag when it is made, so a change calls for a new one.
void ThreadPane::setDeletionAllowed(bool allowed)
{
    if (allowed == m_deletionAllowed)
        return;
    m_deletionAllowed = allowed;
    rebuildChrome();
}

// Takes over the composer and deletes the one before it, so the widget must be neither null nor
// the one already in place.
void ThreadPane::setComposer(QWidget *composer)
{
    delete m_layout->replaceWidget(m_composer, composer); // the old layout item is ours to free
    delete m_composer;
    m_composer = composer;
    composer->setParent(this);
    composer->show();
    placeComposer();
    m_focus->invalidate();
}

// Lines the composer up with the message column. For a pane 1000 wide with a bar of 14, the area
// is 986; a column 700 wide starting at 143 leaves 1000 - 143 - 700 = 157 on the right, which is
// 143 plus the bar.
void ThreadPane::placeComposer()
{
    // The list's area is the pane less its scroll bar, which is always shown.
    const int area = width() - m_scroll->verticalScrollBar()->sizeHint().width();
    const int left = ThreadColumn::leftFor(area);
    const int right = width() - left - ThreadColumn::widthFor(area);
    // The widget's margins add to those of its layout, so the layout's are taken off: 143 with an
    // inner 12 becomes 131. Without a layout nothing is taken off, and a difference below zero
    // becomes 0.
    const QMargins own = m_composer->layout() ? m_composer->layout()->contentsMargins() : QMargins();
    m_composer->setContentsMargins(std::max(0, left - own.left()), 0, std::max(0, right - own.right()), 0);
}

// Makes the header and the banner anew from m_thread, which therefore has to be set first. The new
// header takes the old one's place in the layout before the old one is deleted.
void ThreadPane::rebuildChrome()
{
    auto *header = new ThreadHeader(m_thread, m_deletionAllowed, this);
    delete m_layout->replaceWidget(m_header, header);
    delete m_header;
    m_header = header;
    connect(header, &ThreadHeader::renameRequested, this, &ThreadPane::renameRequested);
    connect(header, &ThreadHeader::pinRequested, this, &ThreadPane::pinRequested);
    connect(header, &ThreadHeader::statusRequested, this, &ThreadPane::statusRequested);
    connect(header, &ThreadHeader::deleteThreadRequested, this, &ThreadPane::deleteThreadRequested);
    connect(header, &ThreadHeader::muteRequested, this, &ThreadPane::muteRequested);
    connect(header, &ThreadHeader::soundRequested, this, &ThreadPane::soundRequested);
    connect(header, &ThreadHeader::inviteRequested, this, &ThreadPane::inviteRequested);

    delete m_mirror;
    m_mirror = nullptr;
    // The holder keeps the place between header and areas, so a banner can come and go without a
    // change to the main layout. Without one the holder is hidden and takes no height.
    if (shouldShowMirror(m_thread)) {
        m_mirror = new MirrorBanner(m_thread.resolvedChannel(), QStringLiteral("Live mirror"), m_mirrorHolder);
        m_mirrorHolder->layout()->addWidget(m_mirror);
    }
    m_mirrorHolder->setVisible(m_mirror != nullptr);
    if (m_focus)
        m_focus->invalidate();
}

// Read from the stack instead of stored, so it cannot disagree with what is shown.
ThreadPane::Area ThreadPane::area() const
{
    if (m_areas->currentWidget() == m_frontDoor)
        return Area::frontDoor;
    if (m_areas->currentWidget() == m_emptyHints)
        return Area::emptyHints;
    return Area::list;
}

// Brings the view in line with the stored state. No messages means the front door for an assistant
// thread and the hints for others; else the list is filled, and the signal kept from the last run
// decides how it scrolls.
void ThreadPane::refresh()
{
    PerfTrace::shared().tick(QLatin1String("ThreadView.body"));
    // An area already shown is left alone, so an ordinary refresh does not invalidate the tab
    // order.
    const auto show = [this](QWidget *area) {
        if (m_areas->currentWidget() == area)
            return;
        m_areas->setCurrentWidget(area);
        if (m_focus)
            m_focus->invalidate();
    };
    if (m_messages.isEmpty()) {
        if (m_thread.isAssistant()) {
            // Built when the door comes into view, not on each refresh, so its controls last while
            // it stays up.
            if (m_areas->currentWidget() != m_frontDoor || !m_doorBrief) {
                rebuildFrontDoor();
                m_focus->invalidate();
            }
            show(m_frontDoor);
            // Remembered for rebuildListTop(), which keeps the door's look once the first message
            // arrives.
            m_frontDoorThreadId = m_thread.id;
        } else {
            show(m_emptyHints);
        }
        m_signal = ThreadScrollPlan::signalOf(m_messages);
        m_signalThreadId = m_thread.id;
        return;
    }
    // True when another area was up, the thread is another one or no signal was kept. It has to be
    // read before show() changes the current widget, and it means a jump to the end instead of a
    // reaction.
    const bool appearing = m_areas->currentWidget() != m_scroll || m_signalThreadId != m_thread.id || !m_signal;
    show(m_scroll);
    // Before refreshList(), whose layout pass places this header above the entries.
    rebuildListTop();
    refreshList(appearing);

    const ThreadScrollPlan::Signal signal = ThreadScrollPlan::signalOf(m_messages);
    if (appearing) {
        qCInfo(threadScrollLog, "ThreadView appear thread=%s msgs=%lld", qUtf8Printable(m_thread.id),
               qlonglong(m_messages.size()));
        pinToBottom(QStringLiteral("onAppear"), false);
    } else {
        // m_signal holds a value here: without one, appearing would be true.
        switch (ThreadScrollPlan::react(*m_signal, signal)) {
        case ThreadScrollPlan::Reaction::none:
            break;
        case ThreadScrollPlan::Reaction::follow:
            // Follows with one immediate scroll, reported as pass -1; a pin instead runs several
            // timed passes numbered from 0.
            scrollToBottom(false);
            Q_EMIT scrolledToBottom(-1, false);
            break;
        case ThreadScrollPlan::Reaction::pin:
            qCInfo(threadScrollLog, "ThreadView row change thread=%s msgs=%lld", qUtf8Printable(m_thread.id),
                   qlonglong(m_messages.size()));
            pinToBottom(QStringLiteral("onChange"), true);
            break;
        }
    }
    // Stored only now, after react() has compared the old signal with the new one.
    m_signal = signal;
    m_signalThreadId = m_thread.id;
    // A waiting reveal may name a message that came with this very refresh, so it is tried again
    // each time the list is updated.
    handleReveal();
}

// Gathers all that a row shows, from the message, the thread and the maps keyed by message id. New
// rows and updated ones both go through here, so they cannot differ.
MessageRowState ThreadPane::rowState(const ChatMessage &message) const
{
    MessageRowState state;
    state.message = message;
    state.thread = m_thread;
    state.queued = message.role == MessageRole::user && m_queuedIds.contains(message.id);
    // Gets the full list of messages, not just those in the window.
    state.showsCancelledNote = MessageRowRules::showsCancelledNote(message, m_messages);
    if (const auto steps = m_workSteps.constFind(message.id); steps != m_workSteps.constEnd())
        state.workSteps = *steps;
    if (const auto live = m_liveStatus.constFind(message.id); live != m_liveStatus.constEnd())
        state.liveStatus = *live;
    return state;
}

void ThreadPane::connectRow(MessageRow *row)
{
    connect(row, &MessageRow::deleteRequested, this, &ThreadPane::deleteMessageRequested);
    connect(row, &MessageRow::removeQueuedRequested, this, &ThreadPane::removeQueuedRequested);
    connect(row, &MessageRow::askAgainRequested, this, &ThreadPane::askAgainRequested);
}

// The order matters: the hidden count sets where groupWindow() cuts, and the entries must be in
// place before their keys, since the content's hooks read m_entries by index.
void ThreadPane::refreshList(bool appearing)
{
    m_hidden = MessageWindow::hidden(m_messages.size(), m_window);
    groupWindow();
    showLoadEarlier();
    m_content->setKeys(entryKeys(0, m_entries.size()));
    bool redrawn = false;
    // Only entries that are widgets need new state; the others get theirs in buildEntry().
    for (const auto &[index, widget] : m_content->builtEntries()) {
        auto *row = qobject_cast<MessageRow *>(widget);
        if (!row)
            continue;
        MessageRowState state = rowState(m_entries.at(index).message);
        // A card redraws on these and makes new controls; a streamed text grows without any.
        const ChatMessage &shown = row->message();
        // Compared before setState(), which replaces the message the row reports.
        redrawn = redrawn || shown.payload != state.message.payload || shown.status != state.message.status
            || shown.kind != state.message.kind;
        row->setState(std::move(state));
    }
    if (redrawn)
        m_focus->invalidate();
    // New state may have changed the height of rows, so the list is laid out again even when it
    // does not jump to its end.
    if (appearing)
        m_content->scrollToBottom(false);
    else
        m_content->relayout();
}

void ThreadPane::groupWindow()
{
    // Holding no share of the grouping lets the cache follow a streamed reply in place.
    m_entries = {};
    // m_hidden counts the oldest messages left out: with 500 messages and 400 hidden, mid(400)
    // groups the last 100.
    m_entries = ThreadGrouping::groupedCached(m_hidden > 0 ? m_messages.mid(m_hidden) : m_messages, m_thread.id);
}

// The name under which the content keeps an entry's widget and height. A message goes by its plain
// id, which lets revealLater() find it. A divider adds the id below it: "D" above message "m7"
// becomes "D", a line break and "m7", so it counts as a new entry when another message comes to
// stand under it.
QString ThreadPane::entryKey(qsizetype index) const
{
    const ThreadEntry &entry = m_entries.at(index);
    if (!entry.isDivider())
        return entry.message.id;
    // Grouping puts a message under every divider.
    const QString below = index + 1 < m_entries.size() ? m_entries.at(index + 1).id() : QString();
    return entry.id() + u'\n' + below;
}

// Keys of the entries from `from` up to, but not including, `to`.
QStringList ThreadPane::entryKeys(qsizetype from, qsizetype to) const
{
    QStringList keys;
    keys.reserve(to - from);
    for (qsizetype i = from; i < to; ++i)
        keys.append(entryKey(i));
    return keys;
}

// Hook of the content, called when an entry comes near the viewport. The row gets its full state
// at once, and the parent owns the result.
QWidget *ThreadPane::buildEntry(qsizetype index, QWidget *parent)
{
    const ThreadEntry &entry = m_entries.at(index);
    if (entry.isDivider())
        return new DayDivider(entry.label, parent); // parent: the list's content
    auto *row = new MessageRow(rowState(entry.message), m_services, m_content->columnWidth(), parent);
    connectRow(row);
    // focusBlocks() now lists one row more. A divider has no controls, so it returns above without
    // this.
    if (m_focus)
        m_focus->invalidate();
    return row;
}

// Asked for entries that have no widget, which may be thousands, so it must build nothing; the
// measured height takes over once the entry is built.
int ThreadPane::estimateEntry(qsizetype index, int width) const
{
    const ThreadEntry &entry = m_entries.at(index);
    return entry.isDivider() ? m_dividerHeight : MessageRow::estimatedHeight(entry.message, width);
}

// Reads m_hidden, so callers set that first.
void ThreadPane::showLoadEarlier()
{
    m_loadEarlier->setRemaining(m_hidden);
    m_loadEarlier->setVisible(m_hidden > 0);
}

// Covers each entry in the window, whether on screen or not. Dividers appear under their bare id,
// not under the longer key the content uses.
QStringList ThreadPane::visibleEntryIds() const
{
    QStringList ids;
    for (const ThreadEntry &entry : m_entries)
        ids.append(entry.id());
    return ids;
}

// Null also for a message that is in the thread but has no widget now, being hidden by the window
// or too far from the viewport.
MessageRow *ThreadPane::row(const QString &messageId) const
{
    for (const auto &[index, widget] : m_content->builtEntries()) {
        auto *row = qobject_cast<MessageRow *>(widget);
        if (row && row->message().id == messageId)
            return row;
    }
    return nullptr;
}

void ThreadPane::loadEarlier()
{
    // Growing the window shows older entries above without scrolling.
    m_window += MessageWindow::step;
    // If the hidden count falls from 400 to 300, sliced(300, 100) below takes messages 300 to 399,
    // the ones just above the first shown. If it does not fall, there is nothing more to show.
    const qsizetype hidden = MessageWindow::hidden(m_messages.size(), m_window);
    if (hidden >= m_hidden)
        return;
    // Only the messages now shown are grouped: a thread of thousands grows by a step per click, not
    // by its whole window. The day that was cut at the top moves its divider above the older messages;
    // every other entry keeps its row and what the viewport shows.
    const ThreadGrouping::Prepended step = ThreadGrouping::prependGrouped(
        m_entries, m_messages.sliced(hidden, m_hidden - hidden), Clock::shared().now());
    m_hidden = hidden;
    showLoadEarlier();
    // prependGrouped() has already changed m_entries, so the new keys are its first step.added
    // ones. They stand in for the first step.replaced entries the content still has.
    m_content->prependKeys(entryKeys(0, step.added), step.replaced);
    m_content->relayout();
}

void ThreadPane::scrollToBottom(bool animated)
{
    m_content->scrollToBottom(animated);
}

void ThreadPane::pinToBottom(const QString &label, bool animated)
{
    // All passes start now and each sleeps its own delay, so they do not wait for one another. The
    // later ones catch rows whose height changed after the first, and only the first may animate.
    for (std::size_t pass = 0; pass < ThreadScrollPlan::pinPassDelaysMs.size(); ++pass)
        detach(pinPass(this, int(pass), ThreadScrollPlan::pinPassDelaysMs[pass], label, animated && pass == 0,
                       m_lifetime.token()),
               "ThreadView.pinToBottom");
}

// Arguments come by value because the coroutine outlives the call that started it; references
// could dangle once it has slept.
QCoro::Task<void> ThreadPane::pinPass(QPointer<ThreadPane> pane, int pass, int delayMs, QString label, bool animated,
                                      CancellationToken token)
{
    // Awaited into a variable: GCC 12 miscompiles a co_await inside an if condition.
    const bool slept = co_await Clock::shared().sleep(std::chrono::milliseconds(delayMs), token);
    // The pane may have been deleted during the sleep, so it is not touched before this test.
    if (!slept || !pane)
        co_return;
    qCInfo(threadScrollLog, "scrollTo pass=%d delayMs=%d trigger=%s", pass, delayMs, qUtf8Printable(label));
    pane->scrollToBottom(animated);
    Q_EMIT pane->scrolledToBottom(pass, animated);
}

// An empty request withdraws one still waiting; one for a message not loaded yet waits until a
// refresh brings it.
void ThreadPane::setRevealRequest(const std::optional<QString> &messageId)
{
    m_revealRequest = messageId;
    handleReveal();
}

void ThreadPane::handleReveal()
{
    if (!m_revealRequest)
        return;
    const QString id = *m_revealRequest;
    // Looks through all messages and not just the window, so a message hidden by the window still
    // gets its request answered.
    const bool inThread = std::any_of(m_messages.cbegin(), m_messages.cend(),
                                      [&](const ChatMessage &message) { return message.id == id; });
    if (!inThread)
        return;
    // Cleared before the delay starts, or a refresh during it would start a second reveal of the
    // same message.
    m_revealRequest.reset();
    detach(revealLater(this, id, m_lifetime.token()), "ThreadView.reveal");
}

QCoro::Task<void> ThreadPane::revealLater(QPointer<ThreadPane> pane, QString messageId, CancellationToken token)
{
    // The entry is looked up only after this sleep, because a refresh in the meantime can shift
    // the indexes.
    const bool slept
        = co_await Clock::shared().sleep(std::chrono::milliseconds(ThreadScrollPlan::revealDelayMs), token);
    if (!slept || !pane)
        co_return;
    // A message the window hides has no row; the request is still answered.
    if (const qsizetype index = pane->m_content->indexOf(messageId); index >= 0) {
        pane->m_content->centreOn(index);
        Q_EMIT pane->revealedMessage(messageId);
    }
    Q_EMIT pane->revealHandled();
}

// Keeps the alert in step with the error: none closes it, a first one opens it, and another one
// while it is open only changes its text. Closing it ends in deleteErrorDismissed, whether by the
// button or from here.
void ThreadPane::setDeleteError(const std::optional<QString> &error)
{
    if (!error) {
        if (m_deleteAlert)
            m_deleteAlert->close();
        return;
    }
    if (!m_deleteAlert) {
        m_deleteAlert = new QMessageBox(QMessageBox::Warning, QStringLiteral("Couldn't delete message"), *error,
                                        QMessageBox::NoButton, this);
        m_deleteAlert->setObjectName(QStringLiteral("deleteErrorAlert"));
        m_deleteAlert->addButton(QStringLiteral("OK"), QMessageBox::RejectRole);
        m_deleteAlert->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_deleteAlert, &QMessageBox::finished, this, &ThreadPane::deleteErrorDismissed);
        // Returns at once instead of blocking as exec() would, so the thread goes on updating
        // behind the alert.
        m_deleteAlert->open();
    } else {
        m_deleteAlert->setText(*error);
    }
}

void ThreadPane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The overlay is in no layout, so it is sized by hand to cover the whole pane.
    m_dropOverlay->setGeometry(rect());
    placeComposer();
}

void ThreadPane::dragEnterEvent(QDragEnterEvent *event)
{
    // Qt sends no move or drop for a drag whose enter event was not accepted, so other drags end
    // here.
    if (!holdsFiles(event->mimeData()))
        return;
    event->acceptProposedAction();
    m_dropTargeted = true;
    m_dropOverlay->show();
    // Widgets made after the overlay, such as a new header or composer, would lie above it.
    m_dropOverlay->raise();
}

void ThreadPane::dragLeaveEvent(QDragLeaveEvent *event)
{
    QWidget::dragLeaveEvent(event);
    m_dropTargeted = false;
    m_dropOverlay->hide();
}

void ThreadPane::dropEvent(QDropEvent *event)
{
    m_dropTargeted = false;
    m_dropOverlay->hide();
    const QMimeData *data = event->mimeData();
    QPointer<ThreadPane> self(this);
    // The callback goes through a guarded pointer, so files handed over once the pane is gone are
    // dropped.
    const AttachmentIntake intake{[self](QList<QUrl> files) {
                                      if (self)
                                          Q_EMIT self->filesDropped(files);
                                  },
                                  {}};
    // With nothing to attach, or when staging refuses the data, the event is ignored and the
    // drag's source learns that the drop was not taken.
    if (!holdsFiles(data) || !FileDrop::stage(*data, intake, this, m_dropFolder)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

// Only watches: the event always goes on, so the list scrolls as usual. The first wheel event of a
// burst starts the one waiter; those after it just move the time stamp the waiter reads.
bool ThreadPane::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Wheel) {
        m_lastWheelMs = Clock::shared().monotonicMs();
        if (!m_wheeling) {
            setScrollPhase(m_barDown, true);
            detach(wheelSettles(this, m_lifetime.token()), "ThreadView.wheelSettles");
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Brings the tab order up to date just before Qt walks it, so the many calls to invalidate()
// elsewhere need not do it at once.
bool ThreadPane::focusNextPrevChild(bool next)
{
    // True tells Qt that the key was dealt with, so the focus does not move on.
    if (m_focus->keepPlace())
        return true;
    // A card that redrew under the person's hand made its controls since the last ordering.
    m_focus->applyOrder();
    return QWidget::focusNextPrevChild(next);
}

// Lists the blocks from the top of the pane to the bottom, which becomes the tab order. It is
// asked for anew, never kept, because the header, briefs, rows and composer get replaced.
QList<QWidget *> ThreadPane::focusBlocks() const
{
    // The area itself (which scrolls by keyboard) before what it holds.
    QList<QWidget *> blocks{m_header, m_mirrorHolder, m_areas->currentWidget()};
    // The front door's parts each rebuild on their own, after the ones below them were made.
    const auto frontDoorParts = [&blocks](QWidget *brief, QWidget *sections) {
        blocks << brief;
        // Null sections end the loop before it starts, and layout items without a widget are
        // skipped.
        for (int i = 0; sections && i < sections->layout()->count(); ++i)
            if (QWidget *part = sections->layout()->itemAt(i)->widget())
                blocks << part;
    };
    if (m_areas->currentWidget() == m_frontDoor)
        frontDoorParts(m_doorBrief, m_doorSections);
    if (m_areas->currentWidget() == m_scroll) {
        blocks << m_listTop;
        if (m_listSections)
            frontDoorParts(m_listBrief, m_listSections);
        blocks << m_loadEarlier;
        for (const auto &[index, widget] : m_content->builtEntries())
            blocks.append(widget);
    }
    blocks.append(m_composer);
    return blocks;
}

// Marks the trace only when scrolling as a whole starts or stops. With the wheel turning, pressing
// the bar marks nothing, the wheel settling marks nothing while the bar is held, and releasing it
// marks the end. Callers pass the other source's current value unchanged.
void ThreadPane::setScrollPhase(bool barDown, bool wheeling)
{
    const bool wasScrolling = m_barDown || m_wheeling;
    m_barDown = barDown;
    m_wheeling = wheeling;
    const bool scrolling = m_barDown || m_wheeling;
    if (scrolling && !wasScrolling)
        PerfTrace::mark("scroll.begin");
    else if (!scrolling && wasScrolling)
        PerfTrace::mark("scroll.end");
}

// One waiter per burst: it sleeps until the wheel has been quiet for the idle spell.
QCoro::Task<void> ThreadPane::wheelSettles(QPointer<ThreadPane> pane, CancellationToken token)
{
    qint64 wait = wheelIdleMs;
    for (;;) {
        const bool slept = co_await Clock::shared().sleep(std::chrono::milliseconds(wait), token);
        if (!slept || !pane)
            co_return;
        // If the last event came 100 ms into the first sleep of 250, the quiet time is 150 and the
        // next sleep lasts the missing 100. Each new event pushes the end back without starting
        // another waiter.
        const qint64 quiet = Clock::shared().monotonicMs() - pane->m_lastWheelMs;
        if (quiet >= wheelIdleMs)
            break;
        wait = wheelIdleMs - quiet;
    }
    // Reads the bar's state now, not as it was when the burst began, since it may have been
    // pressed or released during the sleep.
    pane->setScrollPhase(pane->m_barDown, false);
}

} // namespace quillstead
