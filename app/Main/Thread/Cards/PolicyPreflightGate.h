#pragma once

// What every message row puts around its body: while the organisation policy refuses the kind of a
// proposal that still waits for the user, the card stays on screen dimmed and inert (pointer,
// keyboard and assistive tools) above the reason and "Dismiss", which rejects it. Until the policy's
// first fetch for the account ends, such a card is inert without a notice. Otherwise the body shows
// unchanged. Re-evaluated whenever the shared policy store publishes or a fetch ends.

#include "app/Main/Thread/Cards/CardActions.h"
#include "core/Actions/Policy/PreflightGateRules.h"

#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QVBoxLayout;

namespace quillstead {

class EffectivePolicyStore;

class PolicyPreflightGate : public QWidget
{
    Q_OBJECT

public:
    // Reads EffectivePolicyStore::shared() as it is now; `cards` takes "Dismiss" (none: no action).
    explicit PolicyPreflightGate(QPointer<CardActions> cards, QWidget *parent = nullptr);

    // The row's body; the gate takes it as its child (null: nothing shown). The old one is not deleted.
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }
    // The row's message as it is now (its id, kind and payload are read).
    void setMessage(const ChatMessage &message);

    const PreflightGateDecision &decision() const { return m_decision; }
    // Null unless blocked.
    QWidget *notice() const { return m_notice; }
    QAbstractButton *dismissButton() const { return m_dismiss; }

private:
    void evaluate();
    void apply();

    QPointer<CardActions> m_cards;
    QPointer<EffectivePolicyStore> m_store;
    QString m_messageId;
    MessageKind m_kind = MessageKind::text;
    std::optional<QByteArray> m_payload;
    PreflightGateDecision m_decision;
    QVBoxLayout *m_layout;
    QPointer<QWidget> m_content;
    QWidget *m_notice = nullptr;
    QAbstractButton *m_dismiss = nullptr;
};

} // namespace quillstead
