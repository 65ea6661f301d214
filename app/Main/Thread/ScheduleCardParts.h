#pragma once

// Pieces the calendar, reminder, scheduled-job and task cards share: their buttons, the decision
// state of a card that applies (its own press and the view model's running apply), the text with a
// hue bar along its leading edge, and a row of a symbol beside a text.

#include "app/Main/Design/CardButton.h"
#include "core/Chat/Model/ChatMessage.h"
#include "core/Chat/Payloads/ProposalPayloadKinds.h"

#include <QAbstractButton>
#include <QColor>
#include <QCoro/QCoroTask>
#include <QFont>
#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class QLabel;

namespace quillstead {

class LineLimitedText;

// The payload of one kind, decoded afresh; none when missing or unreadable.
template <typename P>
std::optional<P> cardPayload(const ChatMessage &message)
{
    if (!message.payload)
        return std::nullopt;
    return ProposalPayloadKinds::decodeAs<P>(*message.payload);
}

// The card button of every thread card, in the shared looks.
using CardButtonLook = CardButton::Look;

// A symbol at 11 in muted beside a text; the text view is returned through `text`.
QWidget *symbolRow(const QString &symbol, const QString &text, const QFont &font, const QColor &colour,
                   const QString &objectName, QWidget *parent, int spacing = 8, int maxLines = 0);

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

class CardSkin;

// A card that applies a proposal: its message (shown afresh on every change, the card's own state
// kept), its press in flight, and whether the view model already runs that message's apply (a row
// rebuilt mid-apply, a sync that put the pending copy back). Its buttons are off while either holds.
class ScheduleProposalCard : public QWidget
{
    Q_OBJECT
public:
    const ChatMessage &message() const { return m_message; }
    // The same message, changed: drawn again in place, the press in flight kept.
    void setMessage(const ChatMessage &message);
    bool isInFlight() const { return m_inFlight; }
    // Whoever runs the apply clears it when the apply returns.
    void setInFlight(bool inFlight);
    void setApplyRunning(bool running);
    bool buttonsEnabled() const { return !m_inFlight && !m_applyRunning; }
    // Starts one approval: nothing while one runs; else marks the card in flight and asks for it.
    void approve();
    void reject();
    CardSkin *skin() const { return m_skin; }

Q_SIGNALS:
    void approveRequested(const QString &messageId);
    void rejectRequested(const QString &messageId);

protected:
    ScheduleProposalCard(const ChatMessage &message, const QColor &hue, QWidget *parent);
    // Adds the card's rows to the skin's body for the current message.
    virtual void fill() = 0;
    // Call at the end of the derived constructor.
    void rebuild();
    CardButton *addButton(QBoxLayout *row, CardButtonLook look, const QString &text, const QString &objectName,
                          const std::optional<QString> &symbol = std::nullopt);

    // What a card's action area says; the layout by status is shared.
    struct ActionTexts
    {
        QString accept;
        CardButtonLook acceptLook = CardButtonLook::primary;
        QString decline = QStringLiteral("Discard");
        QString executing;
        // The applied line (a status row, or a receipt with a link), made in the area.
        std::function<QWidget *(QWidget *area)> applied;
        // Under the pending buttons, when given.
        std::optional<QString> pendingNote;
    };
    // Pending: accept and decline; executing: the working row; applied: its line; failed: "Retry";
    // rejected: "Discarded". Added to the body under `objectName`.
    void addActions(ProposalStatus status, const ActionTexts &texts, const QString &objectName);

private:
    void refreshButtons();
    ChatMessage m_message;
    CardSkin *m_skin;
    bool m_inFlight = false;
    bool m_applyRunning = false;
};

// "Discarded" where a rejected card's buttons were.
QLabel *discardedLabel(QWidget *parent);

// Removes and deletes (later: a button may be mid-signal) every item of the layout.
void clearLayout(QBoxLayout *layout);

} // namespace quillstead

namespace quillstead {

// Runs a card's approvals: each request starts `apply` for the message and clears the card's press
// once it returns, whatever it returned or threw; a card that went meanwhile is left alone.
// `skip`, when given, is asked first (a replaced scheduled job): true clears the press at once.
void bindApprovals(ScheduleProposalCard *card, std::function<QCoro::Task<ProposalStatus>(const QString &)> apply,
                   std::function<void(const QString &)> reject, std::function<bool(const QString &)> skip = nullptr);

} // namespace quillstead
