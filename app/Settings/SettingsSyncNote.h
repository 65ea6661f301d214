#pragma once

#include "app/Services/Account/UserSettingsStore.h"

#include <QLabel>

#include <optional>

namespace quillstead {

namespace SettingsCopy {
// Under a control whose value the account did not store: the control keeps the value, here only.
inline const QString notSavedToAccount
    = QStringLiteral("Applies on this computer — not saved to your account yet. Change it again to retry.");
} // namespace SettingsCopy

// The one line under a server-synced control that says its value was not saved to the account.
// Shown after a refused or unsent write, hidden after a stored one (and before any write ended).
class SettingsSyncNote final : public QLabel
{
    Q_OBJECT
public:
    explicit SettingsSyncNote(QWidget *parent = nullptr);

    void showOutcome(const std::optional<SettingsWriteOutcome> &outcome);
    // A refused or unsent write; a replaced value says nothing about the one that replaced it.
    static bool isNotSaved(const std::optional<SettingsWriteOutcome> &outcome);
};

} // namespace quillstead
