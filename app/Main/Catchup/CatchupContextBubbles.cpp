#include "app/Main/Catchup/CatchupContextBubbles.h"

#include "app/Main/Catchup/CatchupWidgetKit.h"

#include "core/Chat/Catchup/CatchupBubblePalette.h"
#include "core/Services/Async/Async.h"
#include "ui/DesignTokens.h"
#include "ui/Ground.h"
#include "ui/LineLimitedText.h"
#include "ui/LoadingLine.h"
#include "ui/RoleAccessible.h"
#include "ui/RoundedPanel.h"
#include "ui/SymbolGlyphs.h"
#include "ui/SymbolTextButton.h"
#include "ui/TextLabel.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPointer>
#include <QVBoxLayout>

#include <exception>
#include <functional>
#include <utility>

namespace quillstead {

namespace {

constexpr qreal bigCorner = 16;
constexpr qreal tightCorner = 5;
constexpr int expandSide = 18;

// The bubble's shape: round corners but the one nearest its sender's side.
class BubbleBody final : public QWidget
{
public:
    BubbleBody(const ChatBubble::Look &look, QWidget *parent)
        : QWidget(parent)
        , m_look(look)
    {
        setObjectName(QStringLiteral("chatBubbleBody"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal stroke = m_look.emphasized ? 1.5 : 1.0;
        const QRectF r = QRectF(rect()).adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
        const qreal br = m_look.fromMe ? tightCorner : bigCorner;
        const qreal bl = m_look.fromMe ? bigCorner : tightCorner;
        QPainterPath path;
        path.moveTo(r.left() + bigCorner, r.top());
        path.arcTo(QRectF(r.right() - 2 * bigCorner, r.top(), 2 * bigCorner, 2 * bigCorner), 90, -90);
        path.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
        path.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
        path.arcTo(QRectF(r.left(), r.top(), 2 * bigCorner, 2 * bigCorner), 180, -90);
        path.closeSubpath();
        painter.fillPath(path, m_look.fromMe ? m_look.fill : AppColor::paper());
        if (m_look.emphasized)
            painter.strokePath(path, QPen(AppColor::accent(), stroke));
        else if (!m_look.fromMe)
            painter.strokePath(path, QPen(AppColor::hairline(), stroke));
    }

private:
    ChatBubble::Look m_look;
};

// The round control that opens a clamped bubble.
class ExpandButton final : public QAbstractButton
{
public:
    ExpandButton(bool onFill, QWidget *parent)
        : QAbstractButton(parent)
        , m_onFill(onFill)
    {
        setObjectName(QStringLiteral("chatBubbleExpand"));
        setFixedSize(expandSide, expandSide);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QColor circle = m_onFill ? QColor(255, 255, 255, 64) : AppColor::softer();
        painter.setBrush(circle);
        painter.drawEllipse(QRectF(rect()));
        SymbolGlyphs::draw(painter, QRectF(rect()), isChecked() ? u"chevron.down" : u"chevron.right", 8,
                           m_onFill ? QColor(Qt::white) : AppColor::muted());
    }

private:
    bool m_onFill;
};

SymbolTextButton *disclosure(const QString &text, bool open, bool pointsUp, QWidget *parent)
{
    SymbolTextButton::Look look;
    look.textFont = AppFont::geistMono(10);
    look.trailingSymbol = pointsUp ? (open ? QStringLiteral("chevron.down") : QStringLiteral("chevron.up"))
                                   : (open ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"));
    look.trailingSize = 9;
    look.colour = AppColor::muted();
    look.spacing = 5;
    auto *button = new SymbolTextButton(look, parent); // parent: the thread
    button->setText(text);
    button->setAccessibleName(text);
    button->setCursor(Qt::PointingHandCursor);
    RoleAccessible::readAsDisclosure(*button, open);
    return button;
}

QFrame *rule(QWidget *parent, bool vertical, int thickness)
{
    auto *line = new QFrame(parent); // parent: the row
    setGround(line, AppColor::hairlineStrong());
    if (vertical) {
        line->setFixedWidth(thickness);
        line->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    } else {
        line->setFixedHeight(thickness);
        line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    return line;
}

QHBoxLayout *centred(QWidget *widget)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    row->addWidget(widget);
    row->addStretch(1);
    return row;
}

// The page's messages reach the view only while it lives; a failure is only the control's line.
QCoro::Task<void> loadEarlierPage(QPointer<CatchupContextBubbles> view, CatchupContextRegistry::Loader loader,
                                  QString cursor,
                                  std::function<void(CatchupContextBubbles &, std::optional<CatchupEarlierPage>)> apply)
{
    std::optional<CatchupEarlierPage> page;
    try {
        page = co_await loader(std::move(cursor));
    } catch (const std::exception &) {
    }
    if (view)
        apply(*view, std::move(page));
}

} // namespace

// ---------------------------------------------------------------- ChatBubble

ChatBubble::ChatBubble(Look look, bool expanded, QWidget *parent)
    : QWidget(parent)
    , m_look(std::move(look))
    , m_expanded(expanded && m_look.clamped)
{
    setObjectName(QStringLiteral("chatBubble"));
    auto *outer = new QVBoxLayout(this);
    outer->setSpacing(2);
    outer->setContentsMargins(m_look.fromMe ? oppositeInset : 0, 0, m_look.fromMe ? 0 : oppositeInset, 0);
    const Qt::Alignment side = m_look.fromMe ? Qt::AlignRight : Qt::AlignLeft;

    if (m_look.name && !m_look.name->isEmpty() && !m_look.fromMe) {
        m_name = new QLabel(*m_look.name, this); // parent: this
        m_name->setObjectName(QStringLiteral("chatBubbleName"));
        m_name->setFont(AppFont::geistMono(10));
        m_name->setStyleSheet(QStringLiteral("color: %1").arg(AppColor::muted().name()));
        m_name->setContentsMargins(10, 0, 0, 0);
        outer->addWidget(m_name, 0, side);
    }

    m_body = new BubbleBody(m_look, this);
    auto *row = new QHBoxLayout(m_body);
    row->setContentsMargins(12, 7, 12, 7);
    row->setSpacing(6);
    m_text = new LineLimitedText(m_body);
    m_text->setObjectName(QStringLiteral("chatBubbleText"));
    m_text->setText(m_look.text);
    m_text->setTextFont(AppFont::geist(13));
    // A dimmed (unrelated) message reads in the muted grey: still at AA contrast, unlike a fade of the bubble.
    m_text->setColour(m_look.fromMe           ? QColor(Qt::white)
                          : m_look.dimmed     ? AppColor::muted()
                          : m_look.emphasized ? AppColor::fg()
                                              : AppColor::fgSoft());
    m_text->setAccessibleName(m_look.text);
    m_text->installEventFilter(this);
    row->addWidget(m_text, 1, Qt::AlignTop);
    auto *expand = new ExpandButton(m_look.fromMe, m_body);
    expand->setCheckable(true);
    m_expand = expand;
    m_expand->hide();
    row->addWidget(m_expand, 0, Qt::AlignTop);
    connect(m_expand, &QAbstractButton::clicked, this, [this] { setExpanded(!m_expanded); });
    outer->addWidget(m_body, 0, side);

    setExpanded(m_expanded);
}

void ChatBubble::setExpanded(bool expanded)
{
    const bool changed = m_expanded != expanded;
    m_expanded = expanded && m_look.clamped;
    m_text->setMaximumLines(m_look.clamped && !m_expanded ? clampLines : 0);
    m_expand->setChecked(m_expanded);
    RoleAccessible::readAsDisclosure(*m_expand, m_expanded);
    const QString label = m_expanded ? QStringLiteral("Collapse message") : QStringLiteral("Show the full message");
    m_expand->setAccessibleName(label);
    m_expand->setToolTip(m_expanded ? QStringLiteral("Collapse") : QStringLiteral("Show the full message"));
    refreshExpand();
    updateGeometry();
    if (changed)
        Q_EMIT expandedChanged(m_expanded);
}

bool ChatBubble::offersExpand() const
{
    if (!m_look.clamped)
        return false;
    // Measured as if the control stood beside the text, so showing it never hides it again.
    const int width = m_text->width() - (m_expand->isVisibleTo(m_body) ? 0 : expandSide + 6);
    return width > 0 && m_text->lineCount(width) > clampLines;
}

void ChatBubble::refreshExpand()
{
    m_expand->setVisible(offersExpand());
}

void ChatBubble::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    refreshExpand();
}

bool ChatBubble::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_text && event->type() == QEvent::Resize)
        refreshExpand();
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- CatchupContextBubbles

CatchupContextBubbles::CatchupContextBubbles(CatchupDraftPayload payload,
                                             std::optional<CatchupContextRegistry::Loader> loadEarlier, QWidget *parent)
    : QWidget(parent)
    , m_payload(std::move(payload))
    , m_loadEarlier(std::move(loadEarlier))
    , m_pager(m_payload.canLoadEarlier() && m_loadEarlier.has_value(),
              m_payload.context ? m_payload.context->before : std::nullopt)
{
    setObjectName(QStringLiteral("catchupContextBubbles"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *panel = new RoundedPanel(AppColor::soft(), 10, std::nullopt, this);
    panel->setObjectName(QStringLiteral("catchupContextPanel"));
    auto *inside = new QVBoxLayout(panel);
    inside->setContentsMargins(12, 12, 12, 12);
    outer->addWidget(panel);
    rebuild();
}

void CatchupContextBubbles::setPayload(const CatchupDraftPayload &payload)
{
    if (payload == m_payload)
        return;
    m_payload = payload;
    rebuild();
}

QString CatchupContextBubbles::runKey(const QList<CatchupContextMessage> &run)
{
    if (run.isEmpty())
        return {};
    const CatchupContextMessage &first = run.first();
    if (first.id)
        return *first.id;
    return (first.fromMe ? QStringLiteral("true") : QStringLiteral("false")) + QLatin1Char('|') + first.sender
        + QLatin1Char('|') + first.text;
}

bool CatchupContextBubbles::inboundNameShown(const CatchupDraftPayload &payload)
{
    if (!payload.context || payload.context->messages.isEmpty())
        return true;
    const CatchupContextMessage &last = payload.context->messages.last();
    return last.fromMe || last.sender != payload.sender;
}

QList<ChatBubble *> CatchupContextBubbles::bubbles() const
{
    return m_content ? m_content->findChildren<ChatBubble *>() : QList<ChatBubble *>();
}

QColor CatchupContextBubbles::fill() const
{
    if (const std::optional<RgbBytes> rgb = CatchupBubblePalette::bubble(m_payload.channel))
        return QColor(rgb->red, rgb->green, rgb->blue);
    return AppColor::accent();
}

ChatBubble::Look CatchupContextBubbles::lookOf(const CatchupContextMessage &message, bool dimmed) const
{
    ChatBubble::Look look;
    look.text = message.text;
    if (!message.fromMe)
        look.name = message.sender;
    look.fromMe = message.fromMe;
    look.fill = fill();
    look.dimmed = dimmed;
    return look;
}

ChatBubble *CatchupContextBubbles::addBubble(QVBoxLayout *column, const QString &slot, ChatBubble::Look look)
{
    auto *bubble = new ChatBubble(std::move(look), m_expanded.contains(slot), column->parentWidget());
    connect(bubble, &ChatBubble::expandedChanged, this, [this, slot](bool expanded) {
        if (expanded)
            m_expanded.insert(slot);
        else
            m_expanded.remove(slot);
    });
    column->addWidget(bubble);
    return bubble;
}

void CatchupContextBubbles::rebuild()
{
    auto *panel = findChild<RoundedPanel *>(QStringLiteral("catchupContextPanel"));
    if (m_content) {
        // Later: the button that asked for this may be inside it.
        retireWidget(m_content);
    }
    m_content = new QWidget(panel);
    m_content->setObjectName(QStringLiteral("catchupContextThread"));
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    panel->layout()->addWidget(m_content);

    addEarlierControl();
    const QList<CatchupContextMessage> earlier = m_payload.earlierContext();
    const QList<CatchupContextMessage> revealed = m_pager.visible(earlier);
    for (qsizetype i = 0; i < revealed.size(); ++i)
        addBubble(column, QStringLiteral("earlier:%1").arg(i), lookOf(revealed[i], false));
    const QList<CatchupContextSegment> segments = m_payload.defaultSegments();
    for (qsizetype i = 0; i < segments.size(); ++i) {
        if (segments[i].kind == CatchupContextSegment::Kind::message)
            addBubble(column, QStringLiteral("window:%1").arg(i), lookOf(segments[i].messages.first(), false));
        else
            addRun(segments[i].messages);
    }

    ChatBubble::Look inbound;
    inbound.text = m_payload.inbound;
    if (inboundNameShown(m_payload))
        inbound.name = m_payload.sender;
    inbound.fill = fill();
    inbound.clamped = false;
    inbound.emphasized = true;
    addBubble(column, QStringLiteral("inbound"), inbound)->setObjectName(QStringLiteral("catchupInboundBubble"));
    addThreadReplies();
    m_content->show();
}

void CatchupContextBubbles::addEarlierControl()
{
    auto *column = static_cast<QVBoxLayout *>(m_content->layout());
    const QList<CatchupContextMessage> earlier = m_payload.earlierContext();
    switch (m_pager.control(earlier)) {
    case CatchupEarlierPager::Control::none:
        return;
    case CatchupEarlierPager::Control::showMore: {
        auto *button = disclosure(QStringLiteral("Show earlier messages"), false, true, m_content);
        button->setObjectName(QStringLiteral("catchupEarlierShow"));
        connect(button, &QAbstractButton::clicked, this, &CatchupContextBubbles::showMoreEarlier);
        column->addLayout(centred(button));
        if (m_pager.failed) {
            QLabel *failure = errorTextLabel(earlierFailed, QStringLiteral("catchupEarlierFailed"), m_content);
            failure->setAlignment(Qt::AlignHCenter);
            column->addLayout(centred(failure));
        }
        return;
    }
    case CatchupEarlierPager::Control::hide: {
        auto *button = disclosure(QStringLiteral("Hide earlier messages"), true, true, m_content);
        button->setObjectName(QStringLiteral("catchupEarlierHide"));
        connect(button, &QAbstractButton::clicked, this, &CatchupContextBubbles::hideEarlier);
        column->addLayout(centred(button));
        return;
    }
    case CatchupEarlierPager::Control::loading: {
        auto *row = new LoadingLine(QStringLiteral("Loading…"), QStringLiteral("catchupEarlierLoading"), m_content, 10,
                                    AppFont::geistMono(10));
        column->addLayout(centred(row));
        return;
    }
    }
}

void CatchupContextBubbles::addRun(const QList<CatchupContextMessage> &run)
{
    auto *column = static_cast<QVBoxLayout *>(m_content->layout());
    const QString key = runKey(run);
    const bool open = m_openRuns.contains(key);
    auto *row = new QWidget(m_content);
    row->setObjectName(QStringLiteral("catchupUnrelatedRun"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 2, 0, 2);
    line->setSpacing(8);
    line->addWidget(rule(row, false, 1), 1);
    auto *button = disclosure(
        open ? QStringLiteral("Hide unrelated messages") : QStringLiteral("Show unrelated messages"), open, false, row);
    button->setObjectName(QStringLiteral("catchupRunToggle"));
    connect(button, &QAbstractButton::clicked, this, [this, key] { toggleRun(key); });
    line->addWidget(button);
    line->addWidget(rule(row, false, 1), 1);
    column->addWidget(row);
    if (!open)
        return;
    auto *opened = new QWidget(m_content);
    opened->setObjectName(QStringLiteral("catchupUnrelatedOpen"));
    auto *beside = new QHBoxLayout(opened);
    beside->setContentsMargins(4, 0, 0, 0);
    beside->setSpacing(8);
    beside->addWidget(rule(opened, true, 2));
    auto *inner = new QWidget(opened);
    auto *messages = new QVBoxLayout(inner);
    messages->setContentsMargins(0, 0, 0, 0);
    messages->setSpacing(6);
    for (qsizetype i = 0; i < run.size(); ++i)
        addBubble(messages, QStringLiteral("run:%1:%2").arg(key).arg(i), lookOf(run[i], true));
    beside->addWidget(inner, 1);
    column->addWidget(opened);
}

void CatchupContextBubbles::addThreadReplies()
{
    if (!m_payload.threadReplies || m_payload.threadReplies->isEmpty())
        return;
    auto *column = static_cast<QVBoxLayout *>(m_content->layout());
    auto *replies = new QWidget(m_content);
    replies->setObjectName(QStringLiteral("catchupThreadReplies"));
    replies->setAccessibleName(QStringLiteral("Replies in thread"));
    auto *beside = new QHBoxLayout(replies);
    beside->setContentsMargins(18, 0, 0, 0);
    beside->setSpacing(8);
    beside->addWidget(rule(replies, true, 2));
    auto *inner = new QWidget(replies);
    auto *list = new QVBoxLayout(inner);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(6);
    const QList<bool> names = m_payload.threadReplyNamesShown();
    for (qsizetype i = 0; i < m_payload.threadReplies->size(); ++i) {
        const CatchupContextMessage &reply = m_payload.threadReplies->at(i);
        ChatBubble::Look look = lookOf(reply, false);
        if (reply.fromMe || !names.value(i, false))
            look.name.reset();
        addBubble(list, QStringLiteral("reply:%1").arg(i), look);
    }
    beside->addWidget(inner, 1);
    column->addWidget(replies);
}

void CatchupContextBubbles::showMoreEarlier()
{
    const CatchupEarlierPager::Action action = m_pager.tapShowMore(m_payload.earlierContext());
    rebuild();
    if (!action.fetch || !m_loadEarlier)
        return;
    detach(loadEarlierPage(QPointer<CatchupContextBubbles>(this), *m_loadEarlier, action.cursor,
                           [](CatchupContextBubbles &view, std::optional<CatchupEarlierPage> page) {
                               if (page)
                                   view.m_pager.didFetch(*page);
                               else
                                   view.m_pager.didFail();
                               view.rebuild();
                           }),
           "CatchupContextBubbles.loadEarlier");
}

void CatchupContextBubbles::hideEarlier()
{
    m_pager.tapHide();
    rebuild();
}

void CatchupContextBubbles::toggleRun(const QString &key)
{
    if (!m_openRuns.remove(key))
        m_openRuns.insert(key);
    rebuild();
}

} // namespace quillstead
