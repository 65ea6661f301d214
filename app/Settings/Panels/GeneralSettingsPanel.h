#pragma once

#include "app/Settings/SettingsPanelScroll.h"

#include <QTimer>

#include <map>

#include <functional>
#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace quillstead {

class GeneralSettingsModel;
class SettingsSyncNote;

// The general tab: the message-history and iMessage catch-up consents, the mail footer, the reminder
// recipient and the calendar and reminders row. Each control acts when the user changes it, never
// for the value it was built with. A setting the account did not store keeps its value here and
// shows the not-saved line under it until a later write is stored.
class GeneralSettingsPanel final : public SettingsPanelScroll
{
    Q_OBJECT
public:
    // The recipient reaches the account this long after the last edit, or when the panel goes.
    static constexpr int recipientSendDelayMs = 500;

    // `grantRow` is the calendar and reminders row, placed in the last section (none: the texts only).
    GeneralSettingsPanel(GeneralSettingsModel &model, std::function<void()> onViewReminders,
                         QWidget *grantRow = nullptr, QWidget *parent = nullptr);
    ~GeneralSettingsPanel() override;

    QCheckBox *toneSwitch() const { return m_tone; }
    QCheckBox *inboundCatchupSwitch() const { return m_inbound; }
    QCheckBox *emailFooterSwitch() const { return m_footer; }
    QLineEdit *recipientField() const { return m_recipient; }
    QPushButton *viewRemindersButton() const { return m_viewReminders; }
    SettingsSyncNote *noteFor(const QString &field) const;

    // The stored form of what the field shows: trimmed, none when blank.
    static std::optional<QString> recipientValue(const QString &typed);

private:
    void recipientEdited(const QString &typed);
    void sendRecipient();
    void sendAgain(const QString &field);

    GeneralSettingsModel &m_model;
    QCheckBox *m_tone;
    QCheckBox *m_inbound;
    QCheckBox *m_footer;
    QLineEdit *m_recipient;
    QPushButton *m_viewReminders;
    std::map<QString, SettingsSyncNote *> m_notes;
    QTimer m_recipientDelay;
    std::optional<QString> m_pendingRecipient;
};

} // namespace quillstead
