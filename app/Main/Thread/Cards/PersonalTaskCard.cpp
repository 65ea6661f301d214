/*
 * Draws a task as a row of icon, text column and toggle button, built anew from m_message each
 * time. The constructor and setMessage() both end in rebuild(), which replaces m_content inside
 * the lasting m_skin. The toggle never changes the task itself: a click emits toggleRequested with
 * the message's id, and the card shows the other state only when setMessage() brings a message
 * whose payload says so.
 */
#include "app/Main/Thread/Cards/PersonalTaskCard.h"

#include "app/Main/Design/CardFrame.h"
#include "app/Main/Thread/Cards/ScheduleCardParts.h"
#include "core/Actions/Plugins/ScheduleCardRules.h"
#include "core/Services/Async/Clock.h"
#include "ui/DesignTokens.h"
#include "ui/LineLimitedText.h"
#include "ui/SymbolGlyphs.h"
#include "ui/TextLabel.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimeZone>
#include <QVBoxLayout>

namespace quillstead {

namespace {

// 26 by 26, the task hue at 0.13 behind its symbol.
class IconTile : public QWidget
{
public:
    explicit IconTile(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("taskIconTile"));
        setFixedSize(26, 26);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = CardHue::task();
        // The alpha is set on a local copy, so the symbol below is still drawn in the full hue.
        fill.setAlphaF(0.13f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), 7, 7);
        SymbolGlyphs::draw(painter, QRectF(rect()), u"checklist", 12, CardHue::task());
    }
};

// Outlined, its symbol followed by what it does: a tick alone in a box reads as a task already
// ticked (and a filled one the more so); the undo arrow and "Reopen" once done.
class ToggleButton : public QAbstractButton
{
public:
    // The state is fixed for the button's lifetime: label, tooltip and size are all worked out
    // here. A change of state therefore needs a new button, which rebuild() makes.
    ToggleButton(bool done, QWidget *parent)
        : QAbstractButton(parent)
        , m_done(done)
    {
        setObjectName(QStringLiteral("taskToggle"));
        const QString tip = done ? QStringLiteral("Reopen") : QStringLiteral("Mark complete");
        setText(tip);
        setToolTip(tip);
        setAccessibleName(tip);
        setCursor(Qt::PointingHandCursor);
        const QFontMetrics symbolMetrics(SymbolGlyphs::font(11));
        const QFontMetrics textMetrics(textFont());
        // Example: a symbol 12 wide and a label 80 wide give 12 + 5 + 80 + 2 * 10 = 117. With font
        // heights of 13 and 15 the button is 15 + 12 = 27 high.
        setFixedSize(symbolWidth() + symbolGap + textMetrics.horizontalAdvance(tip) + 2 * sidePadding,
                     std::max(symbolMetrics.height(), textMetrics.height()) + 12);
    }
    bool isDone() const { return m_done; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A pen 1 wide is centred on its path, so the half-pixel inset puts the outline on whole
        // pixels inside the widget. At 117 by 27 the path runs from 0.5 to 116.5 and from 0.5 to
        // 26.5.
        const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(AppColor::hairlineStrong(), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(shape, 7, 7);
        const QColor ink = m_done ? AppColor::fgSoft() : AppColor::fg();
        // With a symbol 12 wide this spans x from 10 to 22 and the label starts at 27, which
        // leaves the same 10 of padding on the right.
        const QRectF symbolRect(sidePadding, 0, symbolWidth(), height());
        SymbolGlyphs::draw(painter, symbolRect, symbol(), 11, m_done ? AppColor::fgSoft() : AppColor::muted2());
        painter.setFont(textFont());
        painter.setPen(ink);
        painter.drawText(QRectF(symbolRect.right() + symbolGap, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter,
                         text());
    }

private:
    static constexpr int sidePadding = 10;
    static constexpr int symbolGap = 5;
    static QFont textFont() { return AppFont::geist(12, QFont::Medium); }
    int symbolWidth() const
    {
        // Measured in the size the symbol is painted at, 11; the two have to change together or
        // the label is misplaced.
        return QFontMetrics(SymbolGlyphs::font(11)).horizontalAdvance(SymbolGlyphs::text(symbol()));
    }
    QString symbol() const { return m_done ? QStringLiteral("arrow.uturn.backward") : QStringLiteral("checkmark"); }
    bool m_done;
};

} // namespace

PersonalTaskCard::PersonalTaskCard(const ChatMessage &message, QWidget *parent)
    : MessageCard(MessageKind::personalTask, parent)
    , m_message(message)
    , m_skin(new CardSkin(CardSkin::Kind::a, CardHue::task(), this))
{
    setObjectName(QStringLiteral("personalTaskCard"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_skin);
    rebuild();
}

void PersonalTaskCard::setMessage(const ChatMessage &message)
{
    // Stored before the rebuild, which reads nothing but m_message.
    m_message = message;
    rebuild();
}

void PersonalTaskCard::rebuild()
{
    if (m_content) {
        // The old content is hidden at once, so it never shows beside the new one, but deleted
        // later: a rebuild may be running inside the click of the toggle it contains, and that
        // button must live until its handler returns.
        m_content->hide();
        m_content->deleteLater();
    }
    const std::optional<PersonalTaskPayload> payload = cardPayload<PersonalTaskPayload>(m_message);
    // A payload that can't be read counts as not done. The card then keeps its heading and toggle
    // but has neither due text nor task text.
    const bool done = payload && payload->completedAt.has_value();
    // Read once, so the due phrase and its overdue colour are judged at the same instant.
    const QDateTime now = Clock::shared().now();

    m_content = new QWidget(m_skin);
    m_content->setObjectName(QStringLiteral("taskContent"));
    auto *row = new QHBoxLayout(m_content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(new IconTile(m_content), 0, Qt::AlignTop);

    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    auto *meta = new QHBoxLayout;
    meta->setSpacing(6);
    meta->addWidget(textLabel(QStringLiteral("TASK ADDED"), trackedMono(10, 0.4), AppColor::muted(),
                              QStringLiteral("taskAdded"), m_content));
    if (payload) {
        if (const std::optional<QString> due
            = PersonalTaskRules::dueText(*payload, now, QLocale(), QTimeZone::systemTimeZone())) {
            meta->addWidget(
                textLabel(*due, AppFont::geistMono(10),
                          PersonalTaskRules::isOverdue(*payload, now) ? AppColor::dangerFg() : AppColor::muted(),
                          QStringLiteral("taskDue"), m_content));
        }
    }
    if (done)
        meta->addWidget(textLabel(QStringLiteral("\u00B7 done"), AppFont::geistMono(10), AppColor::good(),
                                  QStringLiteral("taskDone"), m_content));
    meta->addStretch();
    column->addLayout(meta);
    if (payload) {
        auto *ask = new LineLimitedText(m_content);
        ask->setObjectName(QStringLiteral("taskAsk"));
        ask->setText(payload->ask);
        QFont font = AppFont::geist(13.5, QFont::Medium);
        font.setStrikeOut(done);
        ask->setTextFont(font);
        ask->setColour(AppColor::fg());
        ask->setMaximumLines(3);
        column->addWidget(ask);
    }
    row->addLayout(column, 1);
    row->addSpacing(8);
    auto *toggle = new ToggleButton(done, m_content);
    m_toggle = toggle;
    // The id is read when the click happens, from the message the card holds then.
    connect(toggle, &QAbstractButton::clicked, this, [this] { Q_EMIT toggleRequested(m_message.id); });
    row->addWidget(toggle, 0, Qt::AlignTop);
    m_skin->body()->addWidget(m_content);
}

} // namespace quillstead
