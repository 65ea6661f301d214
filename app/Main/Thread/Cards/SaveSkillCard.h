#pragma once

// The save-skill card: the assistant offers to keep what it just did as a skill (or to change one of
// the user's skills). Once the suggestion is in, the name, "when to use" and instructions are
// editable, seeded once from the first suggestion; saving goes through the chat, Dismiss rejects.

#include "app/Main/Thread/Cards/MailCardParts.h"
#include "core/Chat/Payloads/SaveSkillProposalPayload.h"

#include <QLabel>

class QLineEdit;

namespace quillstead {

class SaveSkillCard final : public RedrawnCard
{
    Q_OBJECT

public:
    SaveSkillCard(const ChatMessage &message, CardActions *actions, QWidget *parent = nullptr);

    QLineEdit *nameField() const { return m_name; }
    QPlainTextEdit *descriptionField() const { return m_description; }
    QPlainTextEdit *instructionsField() const { return m_instructions; }
    bool isSaving() const { return m_inFlight; }
    // Null when not shown.
    CardButton *saveButton() const { return m_save; }
    CardButton *dismissButton() const { return m_dismiss; }
    CardButton *retryButton() const { return m_retry; }
    // Says why Save is off while a field is empty; null when not shown.
    QLabel *missingHint() const { return m_missing; }

    // Save, Save changes and Retry: the trimmed fields and the payload's triggers, unchanged.
    void save();

protected:
    void fill(QVBoxLayout *body) override;

private:
    std::optional<SaveSkillProposalPayload> payload() const;
    bool canSave() const;
    void inputChanged();
    QWidget *form(QWidget *parent);

    QLineEdit *m_name;
    QPlainTextEdit *m_description;
    QPlainTextEdit *m_instructions;
    bool m_seeded = false;
    QPointer<CardButton> m_save;
    QPointer<CardButton> m_dismiss;
    QPointer<CardButton> m_retry;
    QPointer<QLabel> m_missing;
};

} // namespace quillstead
