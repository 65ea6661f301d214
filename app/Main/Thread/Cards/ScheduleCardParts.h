#pragma once

// Pieces the calendar, reminder, scheduled-job and task cards share: their buttons, the decision
// state of a card that applies (its own press and the view model's running apply), the text with a
// hue bar along its leading edge, and a row of a symbol beside a text.

#include "app/Main/Design/CardButton.h"
#include "app/Main/Thread/Cards/DecodedPayloads.h"
#include "app/Main/Thread/MessageCard.h"
#include "core/Chat/Model/ChatMessage.h"
#include "core/Chat/Payloads/ProposalPayloadKinds.h"

#include <QAbstractButton>
#include <QColor>
#include <QCoro/QCoroTask>
#include <QFont>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class QLabel;

namespace quillstead {

class LineLimitedText;

// The payload of one kind, through the decode the row's dispatch already made; none when missing or
// unreadable.
template <typename P>
std::optional<P> cardPayload(const ChatMessage &message)
{
    if (!message.payload)
        return std::nullopt;
    return DecodedPayloads::as<P>(message.resolvedKind(), *message.payload);
}

// The width every row symbol is centred in, so the texts of a card's rows start at one x.
inline constexpr int rowSymbolWidth = 14;

// A symbol at 11 in muted beside a text (its view named "rowText", read with a time's separators as words);
// the text view is returned through `text`.
QWidget *symbolRow(const QString &symbol, const QString &text, const QFont &font, const QColor &colour,
                   const QString &objectName, QWidget *parent, int spacing = 8, int maxLines = 0);
// The same symbol beside `content`, which the row takes.
QWidget *symbolRow(const QString &symbol, QWidget *content, const QString &objectName, QWidget *parent,
                   int spacing = 8);

// Text padded 12 on the leading side with a 2-point bar of the hue (at 0.55) along it.
class BarredText : public QWidget
{
    Q_OBJECT
public:
    BarredText(const QString &text, const QFont &font, const QColor &colour, const QColor &hue, int maxLines,
               QWidget *parent = nullptr);
    LineLimitedText *textView() const { return m_text; }
    void setStruckThrough(bool struck);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    LineLimitedText *m_text;
    QColor m_hue;
};

class CardActions;
class CardSkin;

// A card that applies a proposal: its message (shown afresh on every change, the card's own state
// kept), its press in flight, and whether the view model already runs that message's apply (a row
// rebuilt mid-apply, a sync that put the pending copy back). Its buttons are off while either holds.
class ScheduleProposalCard : public MessageCard
{
    Q_OBJECT
public:
    const ChatMessage &message() const { return m_message; }
    // The same message, changed: drawn again in place, the press in flight kept.
    void setMessage(const ChatMessage &message);
    void setMessage(const ChatMessage &message, const ChatSession &thread) override;
    bool isInFlight() const { return m_inFlight; }
    // Whoever runs the apply clears it when the apply returns.
    void setInFlight(bool inFlight);
    // Asked whenever the buttons are refreshed: does the view model run this message's apply?
    void setApplyRunningQuery(std::function<bool(const QString &messageId)> query);
    // Reads the query again (the view model's running applies changed).
    void refreshButtons();
    bool buttonsEnabled() const;
    // Starts one approval: nothing while one runs; else marks the card in flight and asks for it.
    void approve();
    void reject();
    CardSkin *skin() const { return m_skin; }

Q_SIGNALS:
    void approveRequested(const QString &messageId);
    void rejectRequested(const QString &messageId);

protected:
    ScheduleProposalCard(MessageKind kind, const ChatMessage &message, const QColor &hue, QWidget *parent);
    // Adds the card's rows to the skin's body for the current message.
    virtual void fill() = 0;
    // Call at the end of the derived constructor.
    void rebuild();
    CardButton *addButton(QBoxLayout *row, CardButton::Look look, const QString &text, const QString &objectName,
                          const std::optional<QString> &symbol = std::nullopt);

    // What a card's action area says; the layout by status is shared.
    struct ActionTexts
    {
        QString accept;
        CardButton::Look acceptLook = CardButton::Look::primary;
        QString decline = QStringLiteral("Discard");
        QString executing;
        // The applied line (a status row, or a receipt with a link), made in the area.
        std::function<QWidget *(QWidget *area)> applied;
        // Under the pending buttons, when given.
        std::optional<QString> pendingNote;
        // Where a rejected card's buttons were.
        QString rejected = QStringLiteral("Discarded");
        // The last try's answer was lost: the failed card offers "Try again".
        bool answerLost = false;
    };
    // The error row (whatever the status; the policy notice for the organisation's text) and the
    // rejected card's fade.
    void addErrorRow(const std::optional<QString> &errorMessage, bool rejected);
    // Pending: accept and decline; executing: the working row; applied: its line; failed: "Retry";
    // rejected: "Discarded". Added to the body under `objectName`.
    void addActions(ProposalStatus status, const ActionTexts &texts, const QString &objectName);

private:
    ChatMessage m_message;
    CardSkin *m_skin;
    bool m_inFlight = false;
    std::function<bool(const QString &)> m_applyRunning;
    // The decision buttons of the current rows.
    QList<CardButton *> m_buttons;
};

// "Discarded" (or the card's own words) where a rejected card's buttons were.
QLabel *discardedLabel(QWidget *parent, const QString &text = QStringLiteral("Discarded"));

// Removes and deletes (later: a button may be mid-signal) every item of the layout.
void clearLayout(QBoxLayout *layout);

} // namespace quillstead

namespace quillstead {

// Connects a card to the chat: an approval runs the apply of the card's kind (a scheduled job a
// newer proposal replaced is skipped) and clears the card's press once it returns, whatever it
// returned or threw; a card gone meanwhile is left alone. Discard rejects at once. The buttons
// follow the view model's running applies.
void bindApprovals(ScheduleProposalCard *card, CardActions *actions);

} // namespace quillstead
