#pragma once

// The modal sheet that stores one site login. Save stays disabled until the input is acceptable
// (VaultAddLoginRules); while the save action runs every control is disabled. A failed save shows
// the action's text and keeps every field; a successful save or Cancel empties the password and
// the one-time-code key before the sheet closes. The secret fields are masked, offer no reveal and
// no copy, and their text is handed to nothing but the save action.

#include <QCoro/QCoroTask>
#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QAbstractButton;

namespace quillstead {

class DisclosureButton;

class VaultAddLoginSheet final : public QDialog
{
    Q_OBJECT
public:
    // Nothing when the login was stored, else the message to show.
    using SaveAction = std::function<QCoro::Task<std::optional<QString>>(
        QString site, QString username, QString password, std::optional<QString> totpSecret)>;

    explicit VaultAddLoginSheet(SaveAction onSave, QWidget *parent = nullptr);

    bool canSave() const;
    bool saving() const { return m_saving; }
    // Does nothing unless canSave().
    void save();

    QLineEdit *siteField() const { return m_site; }
    QLineEdit *usernameField() const { return m_username; }
    QLineEdit *passwordField() const { return m_password; }
    QLineEdit *totpField() const { return m_totp; }
    QAbstractButton *totpDisclosure() const;
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }
    QLabel *errorLine() const { return m_error; }

    void reject() override;

private:
    QCoro::Task<void> runSave(QString site, QString username, QString password, std::optional<QString> totpSecret);
    void clearSecrets();
    void refreshControls();

    SaveAction m_onSave;
    bool m_saving = false;
    QLineEdit *m_site = nullptr;
    QLineEdit *m_username = nullptr;
    QLineEdit *m_password = nullptr;
    DisclosureButton *m_disclosure = nullptr;
    QLineEdit *m_totp = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_save = nullptr;
};

} // namespace quillstead
