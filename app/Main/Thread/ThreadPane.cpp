#include "app/Main/Thread/ThreadPane.h"

#include "app/Main/Composer/FileDrop.h"
#include "app/Main/Design/ChannelMark.h"
#include "app/Main/Setup/SetupChecklistViews.h"
#include "app/Main/Thread/EmptyMainState.h"
#include "app/Main/Thread/AssistantBrief.h"
#include "app/Main/Thread/CapabilityShowcase.h"
#include "app/Main/Design/CardFrame.h"
#include "app/Main/Thread/MessageRowRules.h"
#include "app/Main/Thread/ThreadHeader.h"
#include "app/Main/Thread/ThreadViewParts.h"
#include "app/Services/Diagnostics/PerfTrace.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "ui/BrandMark.h"
#include "ui/DesignTokens.h"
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
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(threadScrollLog, "com.quillstead.thread-scroll")

namespace quillstead {

namespace {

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

class CapsulePushButton : public CapsuleButton
{
public:
    using CapsuleButton::CapsuleButton;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        CapsuleButton::paintEvent(event);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(AppColor::muted());
        const QString arrow = SymbolGlyphs::text(u"arrow.up");
        const QFont arrowFont = SymbolGlyphs::font(10);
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
        return {13 + arrowWidth + 7 + metrics.horizontalAdvance(text()) + 13, metrics.height() + 14};
    }
};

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
    if (!data || !data->hasUrls())
        return false;
    const QList<DropItem> items = DroppedFileResolver::items(*data);
    return std::any_of(items.cbegin(), items.cend(), [](const DropItem &item) {
        return (item.url && item.url->isLocalFile() && !item.url->toLocalFile().isEmpty()) || item.representation;
    });
}

} // namespace

DayDivider::DayDivider(const QString &label, QWidget *parent)
    : QWidget(parent)
    , m_label(label)
{
    setObjectName(QStringLiteral("dayDivider"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(new Hairline(this), 1, Qt::AlignVCenter);
    auto *text = textLabel(label.toUpper(), trackedMono(11, 0.4), AppColor::muted2(), QStringLiteral("dayDividerLabel"),
                           this);
    text->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    row->addWidget(text);
    row->addWidget(new Hairline(this), 1, Qt::AlignVCenter);
}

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
    m_button->setText(MessageWindow::loadEarlierText(remaining));
    m_button->setAccessibleName(m_button->text());
    m_button->updateGeometry();
}

QString MirrorBanner::text(ThreadChannel channel, const QString &sourceLabel)
{
    // No sync time reaches the banner yet, so it names none.
    return sourceLabel + QStringLiteral(" · ") + ChannelColor::name(channel) + QStringLiteral(" thread");
}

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
    row->addWidget(
        textLabel(QStringLiteral("↻ LIVE"), trackedMono(10, 0.4), AppColor::muted2(), QStringLiteral("mirrorLive"), ground));
}

QString MirrorBanner::shownText() const
{
    return m_text->text();
}

ThreadPane::ThreadPane(MessageRowServices services, QWidget *parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_dropFolder(DroppedFileResolver::defaultFolder())
{
    setObjectName(QStringLiteral("threadPane"));
    setAcceptDrops(true);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, AppColor::bgElev());
    setPalette(palette);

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
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *content = new QWidget(m_scroll);
    content->setObjectName(QStringLiteral("threadListContent"));
    auto *centre = new QHBoxLayout(content);
    centre->setContentsMargins(22, 18, 22, 8);
    centre->setSpacing(0);
    m_listColumn = new QWidget(content);
    m_listColumn->setObjectName(QStringLiteral("threadListColumn"));
    m_listColumn->setFixedWidth(m_contentWidth);
    m_listLayout = new QVBoxLayout(m_listColumn);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(18);
    m_listLayout->setAlignment(Qt::AlignTop);
    centre->addStretch();
    centre->addWidget(m_listColumn, 0, Qt::AlignTop);
    centre->addStretch();
    m_scroll->setWidget(content);
    m_listTop = new QWidget(m_listColumn);
    m_listTop->setObjectName(QStringLiteral("threadListTop"));
    auto *top = new QVBoxLayout(m_listTop);
    top->setContentsMargins(0, 0, 0, 4);
    top->setSpacing(18);
    m_listTop->hide();
    m_loadEarlier = new LoadEarlierButton(m_listColumn);
    m_loadEarlier->hide();
    connect(m_loadEarlier, &LoadEarlierButton::loadRequested, this, &ThreadPane::loadEarlier);
    m_bottomAnchor = new QWidget(m_listColumn);
    m_bottomAnchor->setObjectName(QStringLiteral("__bottom"));
    m_bottomAnchor->setFixedHeight(1);
    m_listLayout->addWidget(m_bottomAnchor);
    m_areas->addWidget(m_scroll);

    auto *doorScroll = new QScrollArea(m_areas);
    doorScroll->setObjectName(QStringLiteral("assistantFrontDoor"));
    doorScroll->setAccessibleName(QStringLiteral("Ondi"));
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

    m_emptyHints = new EmptyMainState(m_hotkeyLabel, m_thread.id, m_areas);
    m_areas->addWidget(m_emptyHints);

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
    m_scroll->viewport()->installEventFilter(this);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { materializeNearViewport(); });
    refresh();
}

ThreadPane::~ThreadPane() = default;

int ThreadPane::contentWidthFor(double paneWidth)
{
    const double width = paneWidth - 44;
    if (!std::isfinite(width))
        return maxContentWidth;
    return int(std::clamp(width, double(minContentWidth), double(maxContentWidth)));
}

bool ThreadPane::shouldShowMirror(const ChatSession &thread)
{
    return !thread.isAssistant() && thread.channel == ThreadChannel::slack;
}

void ThreadPane::setThread(const ChatSession &thread, const std::optional<QList<ChatMessage>> &messages)
{
    if (m_hasThread && thread == m_thread) {
        if (messages)
            setMessages(*messages);
        return;
    }
    const bool switched = !m_hasThread || thread.id != m_thread.id;
    m_hasThread = true;
    m_thread = thread;
    if (switched) {
        // Rows, header and banner start over for another thread; the window stays.
        qDeleteAll(m_rows);
        m_rows.clear();
        qDeleteAll(m_dividers);
        m_dividers.clear();
        m_order.clear();
        m_messages.clear();
        m_listTopStandalone.reset();
        delete m_listBrief;
    }
    if (messages)
        m_messages = *messages;
    m_emptyHints->setThreadId(m_thread.id);
    rebuildChrome();
    refresh();
}

void ThreadPane::setHotkeyLabel(const QString &label)
{
    m_hotkeyLabel = label;
    m_emptyHints->setHotkeyLabel(label);
    for (SetupStrip *strip : findChildren<SetupStrip *>())
        strip->setHotkeyLabel(label);
}

void ThreadPane::setMessages(const QList<ChatMessage> &messages)
{
    m_messages = messages;
    refresh();
}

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

void ThreadPane::setFrontDoorInputs(const FrontDoorInputs &inputs)
{
    if (inputs == m_frontDoorInputs)
        return;
    m_frontDoorInputs = inputs;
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

AssistantBrief *ThreadPane::makeBrief(bool standalone, QWidget *parent)
{
    auto *brief = new AssistantBrief(m_frontDoorInputs.firstName, FrontDoor::handledRows(m_frontDoorInputs.counts),
                                     FrontDoor::needsCount(m_frontDoorInputs.counts),
                                     standalone ? AssistantBrief::Style::standalone : AssistantBrief::Style::bubble,
                                     Clock::shared().now(), parent);
    connect(brief, &AssistantBrief::openRequested, this, &ThreadPane::openScreenRequested);
    return brief;
}

QWidget *ThreadPane::frontDoorSections(QWidget *parent)
{
    auto *sections = new QWidget(parent); // parent: the caller's
    sections->setObjectName(QStringLiteral("frontDoorSections"));
    auto *stack = new QVBoxLayout(sections);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(18);
    SetupStrip *setup = SetupStrip::createBound(m_hotkeyLabel, sections);
    setup->setMaximumWidth(QWIDGETSIZE_MAX); // the front door stretches it to the full width
    connect(setup, &SetupStrip::addIntegrationsRequested, this, &ThreadPane::addIntegrationsRequested);
    connect(setup, &SetupStrip::startTourRequested, this,
            [this] { Q_EMIT openScreenRequested(FrontDoor::Screen::helpers); });
    stack->addWidget(setup);
    auto *showcase = new CapabilityShowcase(sections);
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

void ThreadPane::rebuildFrontDoor()
{
    while (QLayoutItem *item = m_frontDoorLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QWidget *content = m_frontDoorLayout->parentWidget();
    m_doorBrief = makeBrief(true, content);
    m_frontDoorLayout->addWidget(m_doorBrief);
    m_frontDoorLayout->addWidget(frontDoorSections(content));
    m_frontDoorLayout->addStretch();
}

void ThreadPane::rebuildListTop()
{
    if (!m_thread.isAssistant()) {
        m_listTop->hide();
        return;
    }
    // After the empty front door the list keeps the standalone brief and the sections.
    const bool standalone = m_frontDoorThreadId == m_thread.id;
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
    if (standalone)
        top->addWidget(frontDoorSections(m_listTop));
    m_listTop->show();
}

void ThreadPane::setDeletionAllowed(bool allowed)
{
    if (allowed == m_deletionAllowed)
        return;
    m_deletionAllowed = allowed;
    rebuildChrome();
}

void ThreadPane::setComposer(QWidget *composer)
{
    delete m_layout->replaceWidget(m_composer, composer); // the old layout item is ours to free
    delete m_composer;
    m_composer = composer;
    composer->setParent(this);
    composer->show();
}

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
    if (shouldShowMirror(m_thread)) {
        m_mirror = new MirrorBanner(m_thread.resolvedChannel(), QStringLiteral("Live mirror"), m_mirrorHolder);
        m_mirrorHolder->layout()->addWidget(m_mirror);
    }
    m_mirrorHolder->setVisible(m_mirror != nullptr);
}

ThreadPane::Area ThreadPane::area() const
{
    if (m_areas->currentWidget() == m_frontDoor)
        return Area::frontDoor;
    if (m_areas->currentWidget() == m_emptyHints)
        return Area::emptyHints;
    return Area::list;
}

void ThreadPane::refresh()
{
    PerfTrace::shared().tick(QLatin1String("ThreadView.body"));
    if (m_messages.isEmpty()) {
        if (m_thread.isAssistant()) {
            if (m_areas->currentWidget() != m_frontDoor || !m_doorBrief)
                rebuildFrontDoor();
            m_areas->setCurrentWidget(m_frontDoor);
            m_frontDoorThreadId = m_thread.id;
        } else {
            m_areas->setCurrentWidget(m_emptyHints);
        }
        m_signal = ThreadScrollPlan::signalOf(m_messages);
        m_signalThreadId = m_thread.id;
        return;
    }
    const bool appearing = m_areas->currentWidget() != m_scroll || m_signalThreadId != m_thread.id || !m_signal;
    m_areas->setCurrentWidget(m_scroll);
    rebuildListTop();
    refreshList();

    const ThreadScrollPlan::Signal signal = ThreadScrollPlan::signalOf(m_messages);
    if (appearing) {
        qCInfo(threadScrollLog, "ThreadView appear thread=%s msgs=%lld", qUtf8Printable(m_thread.id),
               qlonglong(m_messages.size()));
        pinToBottom(QStringLiteral("onAppear"), false);
    } else {
        switch (ThreadScrollPlan::react(*m_signal, signal)) {
        case ThreadScrollPlan::Reaction::none:
            break;
        case ThreadScrollPlan::Reaction::follow:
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
    m_signal = signal;
    m_signalThreadId = m_thread.id;
    handleReveal();
}

MessageRowState ThreadPane::rowState(const ChatMessage &message) const
{
    MessageRowState state;
    state.message = message;
    state.thread = m_thread;
    state.queued = message.role == MessageRole::user && m_queuedIds.contains(message.id);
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
}

void ThreadPane::refreshList()
{
    const QList<ThreadEntry> &entries = ThreadGrouping::groupedCached(m_messages, m_thread.id);
    const qsizetype hidden = MessageWindow::hidden(entries.size(), m_window);
    QStringList keys;
    keys.reserve(entries.size() - hidden);
    QHash<QString, int> seen;
    QSet<QString> liveRows;
    for (qsizetype i = hidden; i < entries.size(); ++i) {
        const ThreadEntry &entry = entries.at(i);
        if (entry.isDivider()) {
            // Messages out of time order can repeat a label; later copies get their own key.
            const int copy = seen[entry.id()]++;
            const QString key = copy == 0 ? entry.id() : entry.id() + u'#' + QString::number(copy);
            keys << key;
            if (!m_dividers.contains(key))
                m_dividers.insert(key, new DayDivider(entry.label, m_listColumn));
            continue;
        }
        const QString &id = entry.message.id;
        keys << id;
        liveRows.insert(id);
        if (MessageRow *row = m_rows.value(id)) {
            row->setState(rowState(entry.message));
            continue;
        }
        auto *row = new MessageRow(rowState(entry.message), m_services, m_contentWidth, m_listColumn);
        connectRow(row);
        m_rows.insert(id, row);
    }
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (!liveRows.contains(it.key())) {
            delete it.value();
            it = m_rows.erase(it);
        } else {
            ++it;
        }
    }
    const QSet<QString> keySet(keys.cbegin(), keys.cend());
    for (auto it = m_dividers.begin(); it != m_dividers.end();) {
        if (!keySet.contains(it.key())) {
            delete it.value();
            it = m_dividers.erase(it);
        } else {
            ++it;
        }
    }
    m_loadEarlier->setRemaining(hidden);
    reorderList(keys, hidden > 0);
    materializeNearViewport();
}

void ThreadPane::reorderList(const QStringList &keys, bool showLoadEarlier)
{
    m_loadEarlier->setVisible(showLoadEarlier);
    if (keys == m_order)
        return;
    m_order = keys;
    while (QLayoutItem *item = m_listLayout->takeAt(0))
        delete item;
    m_listLayout->addWidget(m_listTop);
    m_listLayout->addWidget(m_loadEarlier);
    for (const QString &key : keys) {
        QWidget *widget = m_rows.value(key);
        if (!widget)
            widget = m_dividers.value(key);
        if (widget) {
            m_listLayout->addWidget(widget);
            widget->show();
        }
    }
    m_listLayout->addWidget(m_bottomAnchor);
}

QStringList ThreadPane::visibleEntryIds() const
{
    return m_order;
}

MessageRow *ThreadPane::row(const QString &messageId) const
{
    return m_rows.value(messageId);
}

void ThreadPane::materializeNearViewport()
{
    if (m_rows.isEmpty() || m_areas->currentWidget() != m_scroll)
        return;
    syncContentSize();
    // A screen above and below the viewport is built ahead of the scroll.
    const int viewportHeight = std::max(m_scroll->viewport()->height(), 400);
    const int top = m_scroll->verticalScrollBar()->value() - viewportHeight;
    const int bottom = m_scroll->verticalScrollBar()->value() + 2 * viewportHeight;
    bool built = false;
    for (MessageRow *row : std::as_const(m_rows)) {
        if (row->isMaterialized())
            continue;
        const QPoint at = row->mapTo(m_scroll->widget(), QPoint(0, 0));
        if (at.y() + row->height() >= top && at.y() <= bottom) {
            row->materialize();
            built = true;
        }
    }
    if (built)
        syncContentSize();
}

void ThreadPane::syncContentSize()
{
    // The scroll area sizes its content on a posted layout request; rows are placed from it now.
    QWidget *content = m_scroll->widget();
    content->layout()->activate();
    const QSize viewport = m_scroll->viewport()->size();
    const QSize hint = content->sizeHint();
    content->resize(std::max(hint.width(), viewport.width()), std::max(hint.height(), viewport.height()));
    content->layout()->activate();
}

void ThreadPane::loadEarlier()
{
    // Growing the window shows older entries above without scrolling.
    m_window += MessageWindow::step;
    refreshList();
}

void ThreadPane::scrollToBottom(bool animated)
{
    syncContentSize();
    QScrollBar *bar = m_scroll->verticalScrollBar();
    if (!animated) {
        bar->setValue(bar->maximum());
        materializeNearViewport();
        bar->setValue(bar->maximum());
        return;
    }
    auto *animation = new QPropertyAnimation(bar, "value", bar); // deletes itself when stopped
    animation->setDuration(150);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setEndValue(bar->maximum());
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void ThreadPane::pinToBottom(const QString &label, bool animated)
{
    for (std::size_t pass = 0; pass < ThreadScrollPlan::pinPassDelaysMs.size(); ++pass)
        detach(pinPass(this, int(pass), ThreadScrollPlan::pinPassDelaysMs[pass], label, animated && pass == 0,
                       m_lifetime.token()),
               "ThreadView.pinToBottom");
}

QCoro::Task<void> ThreadPane::pinPass(QPointer<ThreadPane> pane, int pass, int delayMs, QString label, bool animated,
                                      CancellationToken token)
{
    if (!co_await Clock::shared().sleep(std::chrono::milliseconds(delayMs), token) || !pane)
        co_return;
    qCInfo(threadScrollLog, "scrollTo pass=%d delayMs=%d trigger=%s", pass, delayMs, qUtf8Printable(label));
    pane->scrollToBottom(animated);
    Q_EMIT pane->scrolledToBottom(pass, animated);
}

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
    const bool inThread = std::any_of(m_messages.cbegin(), m_messages.cend(),
                                      [&](const ChatMessage &message) { return message.id == id; });
    if (!inThread)
        return;
    m_revealRequest.reset();
    detach(revealLater(this, id, m_lifetime.token()), "ThreadView.reveal");
}

QCoro::Task<void> ThreadPane::revealLater(QPointer<ThreadPane> pane, QString messageId, CancellationToken token)
{
    if (!co_await Clock::shared().sleep(std::chrono::milliseconds(ThreadScrollPlan::revealDelayMs), token) || !pane)
        co_return;
    // A message the window hides has no row; the request is still answered.
    if (MessageRow *row = pane->row(messageId)) {
        row->materialize();
        // Rows built on the way in change the heights above; the second pass lands on the row.
        for (int pass = 0; pass < 2; ++pass) {
            pane->syncContentSize();
            const int centre = row->mapTo(pane->m_scroll->widget(), QPoint(0, row->height() / 2)).y();
            pane->m_scroll->verticalScrollBar()->setValue(centre - pane->m_scroll->viewport()->height() / 2);
        }
        Q_EMIT pane->revealedMessage(messageId);
    }
    Q_EMIT pane->revealHandled();
}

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
        m_deleteAlert->open();
    } else {
        m_deleteAlert->setText(*error);
    }
}

void ThreadPane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_dropOverlay->setGeometry(rect());
    const int width = contentWidthFor(this->width());
    if (width != m_contentWidth) {
        m_contentWidth = width;
        m_listColumn->setFixedWidth(width);
        for (MessageRow *row : std::as_const(m_rows))
            row->setContentWidth(width);
    }
    materializeNearViewport();
}

void ThreadPane::dragEnterEvent(QDragEnterEvent *event)
{
    if (!holdsFiles(event->mimeData()))
        return;
    event->acceptProposedAction();
    m_dropTargeted = true;
    m_dropOverlay->show();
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
    const AttachmentIntake intake{[self](QList<QUrl> files) {
                                      if (self)
                                          Q_EMIT self->filesDropped(files);
                                  },
                                  {}};
    if (!holdsFiles(data) || !FileDrop::stage(*data, intake, this, m_dropFolder)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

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
        if (!co_await Clock::shared().sleep(std::chrono::milliseconds(wait), token) || !pane)
            co_return;
        const qint64 quiet = Clock::shared().monotonicMs() - pane->m_lastWheelMs;
        if (quiet >= wheelIdleMs)
            break;
        wait = wheelIdleMs - quiet;
    }
    pane->setScrollPhase(pane->m_barDown, false);
}

} // namespace quillstead
