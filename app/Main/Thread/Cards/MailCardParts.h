#pragma once

// Pieces the mail and message cards share: the frame they redraw into, warning lines, the "To"
// caption, a text with the hue bar down its leading edge, and the body editor that outlives redraws.

#include "app/Main/Design/CardButton.h"
#include "app/Main/Design/CardFrame.h"
#include "app/Main/Thread/Cards/CardActions.h"
#include "app/Main/Thread/Cards/DecodedPayloads.h"
#include "app/Main/Thread/MessageCard.h"
#include "core/Chat/Payloads/CardKinds.h"
#include "core/Chat/Payloads/EmailProposalPayload.h"
#include "core/Chat/Payloads/ProposalPayloadKinds.h"
#include "core/Chat/Presentation/MailCardRules.h"

#include <QCoro/QCoroTask>
#include <QPlainTextEdit>
#include <QPointer>

#include <any>
#include <functional>

class QLabel;
class QVBoxLayout;

namespace quillstead {

class BookingLinkPreview;

// A card drawn in a skin (A unless told) that redraws its rows from its message and view state: fill()
// adds the rows to body(); widgets passed to keep() survive the redraw (the editor and its working text).
class RedrawnCard : public MessageCard
{
    Q_OBJECT

public:
    RedrawnCard(MessageKind kind, const ChatMessage &message, const QColor &hue, CardActions *actions,
                QWidget *parent = nullptr, CardSkin::Kind skinKind = CardSkin::Kind::a);
    // A card gone while editing leaves the edited set.
    ~RedrawnCard() override;

    bool isEditing() const { return m_editing; }
    QPlainTextEdit *editor() const { return m_editor; }

    const ChatMessage &message() const { return m_message; }
    CardSkin *skin() const { return m_skin; }
    // Whether fill() has run: an answer that arrives inside the constructor leaves the drawing to it.
    bool hasDrawn() const { return m_drawn; }
    void setMessage(const ChatMessage &message, const ChatSession &thread) override;

protected:
    // Adds the rows, top to bottom; called by redraw(). A kept widget the rows leave out is hidden.
    virtual void fill(QVBoxLayout *body) = 0;
    // The message changed: a card leaves edit mode here when its message left the waiting state.
    virtual void messageChanged() { }
    void redraw();
    void keep(QWidget *widget) { m_kept.append(widget); }
    // No longer kept: the next redraw deletes it with the other rows.
    void release(QWidget *widget) { m_kept.removeAll(widget); }
    CardActions *actions() const { return m_actions.data(); }
    // The view model runs this message's apply or send.
    bool applyRunning() const;
    // The body editor of an editable card, kept across redraws.
    void makeEditor(const QString &accessibleName, int minHeight, int maxHeight);
    // Edit mode on or off: the id joins or leaves the edited set, and the card redraws.
    void setEditing(bool editing);
    // From messageChanged() of a card whose payload read: a proposal no longer pending or failed
    // closes an open editor, writing nothing.
    void closeEditorOnceDecided(ProposalStatus status);
    // The working text changed (the send button follows it).
    virtual void editedTextChanged() { }

    // The editor shared by the editable cards: opened on the stored text; on commit, `write` gets the
    // working text only when it differs from `stored`, and the editor closes either way.
    void beginEditing(const QString &stored);
    void commitEditing(const QString &stored, const std::function<void(const QString &)> &write);
    // The working text may be sent (always, with the editor closed).
    bool editedTextSendable() const;
    // Before an approval: an open editor whose text cannot be sent stops it (false); otherwise its
    // text is committed first.
    bool commitBeforeApproval(const QString &stored, const std::function<void(const QString &)> &write);
    // Puts the editor into the rows while editing; false (nothing added) when closed.
    bool addEditorWhileEditing(QVBoxLayout *body);
    // Runs the user's approval unless one runs already (here or in the view model): `m_inFlight` holds
    // from before `start` until its task ends, and the card redraws at both ends (a card gone meanwhile
    // is left alone).
    void runApproval(const std::function<QCoro::Task<ProposalStatus>(CardActions &)> &start, const char *what);
    // No approval of this card runs, here or in the view model.
    bool canStartApproval() const { return m_actions && !m_inFlight && !applyRunning(); }
    // The message's payload as P; none without one or when it does not decode. Decoded once per
    // payload: a card asks at every show, hide and redraw, and a hostile payload may be a megabyte.
    template <typename P>
    std::optional<P> payloadAs() const
    {
        if (!m_message.payload)
            return std::nullopt;
        if (m_decoded.type() != typeid(std::optional<P>) || m_decodedFrom != *m_message.payload) {
            m_decoded = DecodedPayloads::as<P>(m_message.resolvedKind(), *m_message.payload);
            m_decodedFrom = *m_message.payload;
        }
        return std::any_cast<const std::optional<P> &>(m_decoded);
    }

    struct ProposalButtons
    {
        QPointer<CardButton> approve;
        QPointer<CardButton> reject;
        QPointer<CardButton> retry;
    };
    // A ghost button (`text`: "Discard", "Reject") that rejects the proposal while no approval runs.
    CardButton *makeRejectButton(const QString &text, QWidget *parent);
    // The action row of a one-step proposal: the approve button (`makeApprove`, wired here) and Discard
    // while pending; the working row; what `makeApplied` makes once applied; Retry once failed;
    // "Discarded". The makers get the row as the parent.
    ProposalButtons addProposalActions(QVBoxLayout *body, ProposalStatus status,
                                       const std::function<CardButton *(QWidget *)> &makeApprove,
                                       const QString &working, const std::function<QWidget *(QWidget *)> &makeApplied,
                                       const std::function<void()> &approveAction, bool answerLost = false);

    struct SendActions
    {
        QPointer<CardButton> approve;
        QPointer<CardButton> retry;
        QPointer<CardButton> edit;
        QPointer<CardButton> cancel;
        QPointer<CardButton> reject;
    };
    // The action row of a message proposal (e-mail, Slack) for its status: Approve & send, Cancel or
    // Edit, and Discard while pending; a spinner while sending; the sent line; Retry once failed;
    // "Discarded". `free`: no approval of this card runs; `sendable`: its recipient can be sent to.
    SendActions addSendActions(QVBoxLayout *body, ProposalStatus status, bool free, bool sendable,
                               const QString &sentText, const std::function<void()> &approve,
                               const std::function<void()> &beginEdit, bool answerLost = false);
    // The end of a message proposal's body: the payload's error, then its send actions; no buttons
    // without a payload (`status` none).
    SendActions addSendEnd(QVBoxLayout *body, const std::optional<QString> &error, std::optional<ProposalStatus> status,
                           bool free, bool sendable, const QString &sentText, const std::function<void()> &approve,
                           const std::function<void()> &beginEdit, bool answerLost = false);
    // The token of the first booking link in what the card shows of `body` (the read form's head).
    static std::optional<QString> shownBookingToken(const QString &body);
    // The booking preview of a token, made once per token and kept across redraws (so it fetches once
    // in its life); null without a token, and an earlier token's preview goes.
    QWidget *bookingPreview(const std::optional<QString> &token, const std::optional<QString> &recipientFirstName,
                            const std::optional<BookingView> &snapshot = std::nullopt);

    ChatMessage m_message;
    ChatSession m_thread;
    // The payload bytes last decoded by payloadAs, and what it decoded to; kept as bytes, since each
    // call compares them (as text, a megabyte payload was converted at every call).
    mutable QByteArray m_decodedFrom;
    mutable std::any m_decoded;
    bool m_editing = false;
    bool m_inFlight = false;
    QPlainTextEdit *m_editor = nullptr;

private:
    static QCoro::Task<void> awaitApproval(QPointer<RedrawnCard> card, QCoro::Task<ProposalStatus> task);

    QPointer<CardActions> m_actions;
    CardSkin *m_skin;
    QList<QPointer<QWidget>> m_kept;
    bool m_drawn = false;
    QPointer<BookingLinkPreview> m_booking;
};

// The body editor of an editable card: plain text, at least `minHeight` and at most `maxHeight` high,
// named for assistive tools; the card owns it and puts it back after every redraw.
QPlainTextEdit *cardEditor(const QString &accessibleName, int minHeight, int maxHeight, QWidget *parent);

namespace MailCardParts {

// A warning line: the triangle and the text, wrapped, in the warning colour.
QWidget *warning(const QString &text, const QString &objectName, QWidget *parent);
// The "To"/"Cc"/"From"/"Re" caption in its 24-point column.
QLabel *caption(const QString &text, QWidget *parent);
// A wrapped text (not selectable).
QLabel *wrappedText(const QString &text, const QFont &font, const QColor &colour, const QString &objectName,
                    QWidget *parent);
// How much of a selectable text is laid out; the whole is copied from its menu.
enum class ShownText {
    body,
    title,
};
// A selectable, wrapped text.
QLabel *selectableText(const QString &text, const QFont &font, const QColor &colour, const QString &objectName,
                       QWidget *parent, ShownText shown = ShownText::body);
// `content` with a bar `barWidth` wide in `colour` down its leading edge, `gap` before the content.
QWidget *barred(QWidget *content, const QColor &colour, int gap, QWidget *parent);
// A row of buttons, left-aligned.
QWidget *buttonRow(const QList<QWidget *> &items, int spacing, QWidget *parent);
CardButton *primary(const QString &text, const QString &symbol, qreal symbolSize, int spacing, QWidget *parent);
CardButton *ghost(const QString &text, QWidget *parent);
// The main line of a proposal card (Geist 14 medium, selectable, wrapped) with the hue bar at 55 %
// down its leading edge; muted and struck through once rejected.
// `gap` is the room between the bar and the text.
QWidget *barredTitle(const QString &text, const QColor &hue, bool rejected, const QString &objectName, QWidget *parent,
                     int gap = 12);
// A detail line: the symbol at 11 points in the muted colour, then the text, wrapped (never cut).
// With a `symbolWidth`, the symbol is centred in that fixed width, so the texts of several lines
// start at one x.
QWidget *detailLine(const QString &symbol, const QString &text, const QFont &font, int spacing,
                    const QString &objectName, QWidget *parent, int symbolWidth = 0);
// "Discarded" in place of a discarded card's buttons.
QLabel *discardedText(QWidget *parent);

// What tells one send card from the other: its symbol and name ("Email"; a reply's are the turned
// arrow and "Email reply") and its hue.
struct SendCardLook
{
    QString symbol;
    QString name;
    QColor hue;
};
// A send card's eyebrow: its look, a reply's where it answers a thread, and the send status word
// (unconfirmed while a send whose answer was lost stands failed); dimmed once sent or discarded.
QWidget *sendEyebrow(const SendCardLook &look, bool reply, std::optional<ProposalStatus> status,
                     const QString &statusWord, QWidget *parent);
template <typename Payload>
QWidget *sendEyebrow(const SendCardLook &look, const std::optional<Payload> &payload, bool reply, QWidget *parent)
{
    const std::optional<ProposalStatus> status = payload ? std::optional(payload->status) : std::nullopt;
    return sendEyebrow(
        look, reply, status,
        CardKindTable::unconfirmedOr(payload ? &*payload : nullptr, MailCardRules::sendProposalStatusWord(status)),
        parent);
}
// The holder of a reply's context ("replyContext") and the column the card fills it with.
struct ReplyContext
{
    QWidget *holder;
    QVBoxLayout *column;
};
ReplyContext replyContext(QWidget *parent);

} // namespace MailCardParts

} // namespace quillstead
