#pragma once

// The batch approval card: a title, a summary, items the user approves or skips one by one (or all
// at once) and may open to edit, then a confirm that hands the approved items back to the assistant,
// or Discard. Decisions go through the card actions; the card keeps only what was typed and not yet
// handed over, which item is open, and a guard against a second confirm.

#include "app/Main/Thread/MailCardParts.h"
#include "core/Chat/Presentation/ApprovalCardRules.h"

class QAbstractButton;

namespace quillstead {

class ApprovalRequestCard final : public RedrawnCard
{
    Q_OBJECT

public:
    ApprovalRequestCard(const ChatMessage &message, CardActions *actions, QWidget *parent = nullptr);

    const ApprovalCardRules::Edits &edits() const { return m_edits; }
    const std::optional<QString> &expandedItemId() const { return m_expanded; }
    // The buttons as now drawn; null when not shown.
    CardButton *confirmButton() const { return m_confirm; }
    CardButton *approveAllButton() const { return m_approveAll; }
    CardButton *discardButton() const { return m_discard; }
    // An item's row buttons ("open", "approve", "skip"); null when not shown.
    QAbstractButton *rowButton(const QString &itemId, const QString &which) const;
    // The editor of an open item's editable field (a QLineEdit or a QPlainTextEdit); null when not shown.
    QWidget *fieldEditor(const QString &itemId, const QString &label) const;

    void confirm();
    void toggleExpand(const QString &itemId);
    void decide(const QString &itemId, ApprovalRequestPayload::Decision decision);
    void approveAll();

protected:
    void fill(QVBoxLayout *body) override;

private:
    std::optional<ApprovalRequestPayload> payload() const;
    // No confirm runs and the view model runs nothing for this message.
    bool free() const;
    QWidget *itemRow(const ApprovalRequestPayload::Item &item, bool editable, QWidget *parent);
    QWidget *fieldView(const ApprovalRequestPayload::Item &item, const ApprovalRequestPayload::Field &field,
                       bool editable, QWidget *parent);

    ApprovalCardRules::Edits m_edits;
    std::optional<QString> m_expanded;
    QPointer<CardButton> m_confirm;
    QPointer<CardButton> m_approveAll;
    QPointer<CardButton> m_discard;
};

} // namespace quillstead
