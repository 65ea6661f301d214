/*
 * Builds the shared rows of the schedule cards and runs the approval cycle of those that hold a
 * proposal. A press on accept or retry marks the card in flight and emits a request; bindApprovals
 * answers it by starting the chat's apply, and finishApproval clears the mark when that ends. Each
 * new message empties the skin's body and has the derived card fill it again, while the press in
 * flight stays on the card. The buttons are off while the card's own mark is set or the chat
 * reports a running apply for the message.
 */
#include "app/Main/Thread/Cards/ScheduleCardParts.h"

#include "app/Main/Design/CardFrame.h"
#include "app/Main/Thread/Cards/CardActions.h"
#include "app/Main/Thread/Cards/CardStatusRows.h"
#include "core/Actions/Plugins/CalendarFormat.h"
#include "core/Services/Async/Async.h"
#include "ui/DesignTokens.h"
#include "ui/LineLimitedText.h"
#include "ui/SymbolGlyphs.h"
#include "ui/TextLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include <utility>

namespace quillstead {

QWidget *symbolRow(const QString &symbol, const QString &text, const QFont &font, const QColor &colour,
                   const QString &objectName, QWidget *parent, int spacing, int maxLines)
{
    auto *label = new LineLimitedText;
    label->setObjectName(QStringLiteral("rowText"));
    label->setText(text);
    label->setTextFont(font);
    label->setColour(colour);
    label->setMaximumLines(maxLines);
    // Read with the card: a time's separators as words, which a screen reader would name ("middle dot").
    label->setAccessibleName(CalendarFormat::spoken(text));
    // The label has no parent until the overload below puts it into the row's layout.
    return symbolRow(symbol, label, objectName, parent, spacing);
}

QWidget *symbolRow(const QString &symbol, QWidget *content, const QString &objectName, QWidget *parent, int spacing)
{
    auto *row = new QWidget(parent); // parent: the caller's
    row->setObjectName(objectName);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    QLabel *glyph = textLabel(SymbolGlyphs::text(symbol), SymbolGlyphs::font(11), AppColor::muted(),
                              QStringLiteral("rowSymbol"), row);
    glyph->setFixedWidth(rowSymbolWidth);
    glyph->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Aligned to the top so that the symbol stays beside the first line when the text wraps.
    layout->addWidget(glyph, 0, Qt::AlignTop);
    layout->addWidget(content, 1); // parent: row
    return row;
}

BarredText::BarredText(const QString &text, const QFont &font, const QColor &colour, const QColor &hue, int maxLines,
                       QWidget *parent)
    : QWidget(parent)
    , m_text(new LineLimitedText(this))
    , m_hue(hue)
{
    auto *layout = new QHBoxLayout(this);
    // The bar painted below covers x 0 to 2, so a margin of 12 leaves a gap of 10 before the text.
    layout->setContentsMargins(12, 0, 2, 0);
    m_text->setText(text);
    m_text->setTextFont(font);
    m_text->setColour(colour);
    m_text->setMaximumLines(maxLines);
    m_text->setAccessibleName(text);
    layout->addWidget(m_text);
}

// Starts from the font now in use, so size and weight are kept and false takes the line away
// again.
void BarredText::setStruckThrough(bool struck)
{
    QFont font = m_text->textFont();
    font.setStrikeOut(struck);
    m_text->setTextFont(font);
}

void BarredText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QColor bar = m_hue;
    bar.setAlphaF(0.55f);
    // Measured on the text view rather than the whole widget, so the bar is as tall as the text
    // view when a layout stretches the card.
    painter.fillRect(QRectF(0, m_text->y(), 2, m_text->height()), bar);
}

// Leaves the body empty: fill() belongs to the derived class, which is not yet constructed here
// and so has to call rebuild() itself.
ScheduleProposalCard::ScheduleProposalCard(MessageKind kind, const ChatMessage &message, const QColor &hue,
                                           QWidget *parent)
    : MessageCard(kind, parent)
    , m_message(message)
    , m_skin(new CardSkin(CardSkin::Kind::a, hue, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_skin);
    m_skin->body()->setSpacing(12);
}

void ScheduleProposalCard::setMessage(const ChatMessage &message)
{
    m_message = message;
    rebuild();
}

void ScheduleProposalCard::setMessage(const ChatMessage &message, const ChatSession &)
{
    setMessage(message);
}

void ScheduleProposalCard::setInFlight(bool inFlight)
{
    m_inFlight = inFlight;
    refreshButtons();
}

void ScheduleProposalCard::setApplyRunningQuery(std::function<bool(const QString &)> query)
{
    m_applyRunning = std::move(query);
    refreshButtons();
}

// Without a query only the card's own press counts. The query is asked afresh on each call, so its
// answer is not stored and refreshButtons() has to run when it may have changed.
bool ScheduleProposalCard::buttonsEnabled() const
{
    return !m_inFlight && !(m_applyRunning && m_applyRunning(m_message.id));
}

void ScheduleProposalCard::approve()
{
    if (!buttonsEnabled())
        return;
    // Marked before the signal goes out, because a directly connected handler may clear the mark
    // at once when it skips the apply. Set afterwards, the mark would stay and the buttons with
    // it.
    setInFlight(true);
    Q_EMIT approveRequested(m_message.id);
}

void ScheduleProposalCard::reject()
{
    Q_EMIT rejectRequested(m_message.id);
}

// The button list is emptied along with the rows, since it holds bare pointers to widgets about to
// be deleted. The refresh comes last so that the new buttons take on a press or apply still
// running.
void ScheduleProposalCard::rebuild()
{
    clearLayout(m_skin->body());
    m_buttons.clear();
    fill();
    refreshButtons();
}

// Adds the button to the list refreshButtons() walks; a decision button made any other way would
// stay enabled during an apply. Putting it in a row that lies in another widget moves it there,
// and it is then deleted with that widget.
CardButton *ScheduleProposalCard::addButton(QBoxLayout *row, CardButton::Look look, const QString &text,
                                            const QString &objectName, const std::optional<QString> &symbol)
{
    std::optional<CardButton::Symbol> leading;
    if (symbol)
        leading = CardButton::Symbol{*symbol, 12, 6};
    auto *button = new CardButton(look, text, leading, m_skin); // parent: the skin
    button->setObjectName(objectName);
    button->setProperty("cardDecision", true);
    row->addWidget(button);
    m_buttons.append(button);
    return button;
}

void ScheduleProposalCard::refreshButtons()
{
    // Runs on every change the chat announces, for every card: no search of the tree.
    const bool enabled = buttonsEnabled();
    for (CardButton *button : std::as_const(m_buttons))
        button->setEnabled(enabled);
}

void ScheduleProposalCard::addErrorRow(const std::optional<QString> &errorMessage, bool rejected)
{
    if (errorMessage)
        m_skin->body()->addWidget(CardStatusRow::failed(*errorMessage, m_skin));
    // Set both ways on each fill, because the skin outlives the rows and would otherwise keep the
    // fade of an earlier status.
    m_skin->setRejected(rejected);
}

void ScheduleProposalCard::addActions(ProposalStatus status, const ActionTexts &texts, const QString &objectName)
{
    auto *area = new QWidget(m_skin);
    area->setObjectName(objectName);
    auto *column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    column->addLayout(row);
    switch (status) {
    case ProposalStatus::pending:
        connect(addButton(row, texts.acceptLook, texts.accept, QStringLiteral("approveButton"),
                          QStringLiteral("checkmark")),
                &QAbstractButton::clicked, this, &ScheduleProposalCard::approve);
        connect(addButton(row, CardButton::Look::ghost, texts.decline, QStringLiteral("rejectButton")),
                &QAbstractButton::clicked, this, &ScheduleProposalCard::reject);
        if (texts.pendingNote)
            column->addWidget(textLabel(*texts.pendingNote, AppFont::geist(11.5), AppColor::muted(),
                                        QStringLiteral("pendingNote"), area));
        break;
    case ProposalStatus::executing:
        row->addWidget(CardStatusRow::executing(texts.executing, area));
        break;
    case ProposalStatus::applied:
        row->setSpacing(6);
        // The applied function has to be set for this status, as calling an empty one throws. With
        // stretch 1 its line takes the free width, because the stretch added after the switch has
        // factor 0.
        row->addWidget(texts.applied(area), 1);
        break;
    case ProposalStatus::failed:
        // Retry takes the same path as a first approval, including the check against a second
        // press.
        connect(addButton(row, CardButton::Look::primary, CardStatusRow::retryText(texts.answerLost),
                          QStringLiteral("retryButton")),
                &QAbstractButton::clicked, this, &ScheduleProposalCard::approve);
        break;
    case ProposalStatus::rejected:
        row->addWidget(discardedLabel(area, texts.rejected));
        break;
    }
    row->addStretch();
    m_skin->body()->addWidget(area);
}

// A widget is deleted with its children, so rows wrapped in one widget, as addActions does, go as
// a whole.
void clearLayout(QBoxLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Deletion waits for the event loop; hidden now, the old row does not show among the
            // new ones meanwhile.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

QLabel *discardedLabel(QWidget *parent, const QString &text)
{
    QLabel *label = textLabel(text, AppFont::geist(12.5), AppColor::muted2(), QStringLiteral("discardedText"), parent);
    CardStatusRow::markOutcome(label, label->text());
    return label;
}

namespace {

// The status apply returns is dropped; this only ends the press. Both pointers to the card are
// checked after the wait, since the card may have been deleted by then, and an exception is passed
// on once the mark is cleared.
QCoro::Task<void> finishApproval(QPointer<ScheduleProposalCard> card, QCoro::Task<ProposalStatus> apply)
{
    try {
        co_await std::move(apply);
    } catch (...) {
        if (card)
            card->setInFlight(false);
        throw;
    }
    if (card)
        card->setInFlight(false);
}

} // namespace

void bindApprovals(ScheduleProposalCard *card, CardActions *actions)
{
    if (!actions)
        return;
    const QPointer<CardActions> chat(actions);
    // Setting the query also refreshes the buttons, so a card built in the middle of an apply
    // starts with them off. Once the chat is gone the answer is false.
    card->setApplyRunningQuery([chat](const QString &id) { return chat && chat->isApplyRunning(id); });
    // The card is also the context object: Qt drops the connection when it is destroyed, which is
    // why the bare pointer can be captured. Changes in other threads are ignored.
    QObject::connect(actions, &CardActions::threadMessagesChanged, card, [card](const QString &threadId) {
        if (threadId == card->message().sessionId)
            card->refreshButtons();
    });
    QObject::connect(card, &ScheduleProposalCard::approveRequested, card, [card, chat](const QString &messageId) {
        // approve() has already marked the card in flight, so a skipped apply has to clear the
        // mark here or the buttons would stay off.
        if (!chat || (card->kind() == MessageKind::cronProposal && chat->isSupersededCronCard(messageId))) {
            card->setInFlight(false);
            return;
        }
        detach(finishApproval(QPointer<ScheduleProposalCard>(card), chat->apply(messageId, {})),
               "ScheduleProposalCard.approve");
    });
    QObject::connect(card, &ScheduleProposalCard::rejectRequested, card, [chat](const QString &messageId) {
        if (chat)
            chat->rejectProposal(messageId);
    });
}

} // namespace quillstead
