#pragma once

// The bell's popover: mute the thread for an hour, until tomorrow morning or for good, unmute it,
// and switch the notification sound. It closes after a mute choice and stays open for the switch.

#include "core/Chat/Model/ChatSession.h"

#include <QWidget>

class QCheckBox;
class QLabel;

namespace quillstead {

class NotificationSettingsPopover : public QWidget
{
    Q_OBJECT
public:
    static constexpr int popoverWidth = 280;

    explicit NotificationSettingsPopover(const ChatSession &thread, QWidget *parent = nullptr);

    // The labels of the mute rows, in order.
    QStringList muteChoices() const;
    // Runs the mute row with that label.
    void choose(const QString &label);
    QCheckBox *soundSwitch() const { return m_sound; }
    // Before it shows: the popup takes the focus to its first row when it opens.
    void focusFirstChoice();
    QString statusText() const; // empty when not muted

Q_SIGNALS:
    void muteChosen(const std::optional<QDateTime> &mutedUntil);
    void soundChosen(bool enabled);

private:
    ChatSession m_thread;
    QList<QWidget *> m_rows;
    QLabel *m_status = nullptr;
    QCheckBox *m_sound = nullptr;
};

} // namespace quillstead
