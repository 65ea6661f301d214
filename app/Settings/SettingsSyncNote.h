#pragma once

#include "app/Services/Account/UserSettingsStore.h"

#include <QWidget>

#include <optional>

class QLabel;

namespace quillstead {

class CardButton;

namespace SettingsCopy {
// Under a control whose value the account did not store: the control keeps the value, here only.
inline const QString notSavedToAccount = QStringLiteral("Applies on this computer — not saved to your account yet.");
} // namespace SettingsCopy

// The one line under a server-synced control that says its value was not saved to the account, with
// a Retry that asks for the value to be sent again (its owner sends it). Shown after a refused or
// unsent write, hidden after a stored one (and before any write ended).
class SettingsSyncNote final : public QWidget
{
    Q_OBJECT
public:
    explicit SettingsSyncNote(QWidget *parent = nullptr);

    QString text() const;
    CardButton *retryButton() const { return m_retry; }

    void showOutcome(const std::optional<SettingsWriteOutcome> &outcome);
    // A refused or unsent write; a replaced value says nothing about the one that replaced it.
    static bool isNotSaved(const std::optional<SettingsWriteOutcome> &outcome);

Q_SIGNALS:
    void retryRequested();

private:
    QLabel *m_text;
    CardButton *m_retry;
};

} // namespace quillstead
