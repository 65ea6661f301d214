#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;

namespace quillstead {

class MemorySettingsModel;

// The consent to read the user's accounts: the switch (on and disabled while the server's answer is
// unknown), a line saying the answer is awaited, could not be had or refused a change, and "Read my
// accounts now" while the consent is on. Only the user's clicks reach the model.
class MemoryGatherSection final : public QWidget
{
    Q_OBJECT
public:
    static inline const QString title = QStringLiteral("LEARN FROM YOUR ACCOUNTS");
    static inline const QString description = QStringLiteral(
        "One-time read when you connect an account. You'll see everything Ondi learns and can change or forget any "
        "of it.");
    static inline const QString toggleText
        = QStringLiteral("Let Ondi read recent email, calendar and Slack to learn about your work");
    static inline const QString readNowText = QStringLiteral("Read my accounts now");

    MemoryGatherSection(MemorySettingsModel &model, QWidget *parent = nullptr);

    QCheckBox *toggle() const { return m_toggle; }
    QPushButton *readNowButton() const { return m_readNow; }
    QLabel *errorLabel() const { return m_error; }

private:
    void refresh();

    MemorySettingsModel &m_model;
    QCheckBox *m_toggle;
    QLabel *m_error;
    QPushButton *m_readNow;
};

} // namespace quillstead
