#pragma once

// The inline card in which a new reminder is written: title, time, repeat choice and channel. It turns
// the repeat choice into a cron expression and hands everything to its owner, which decides between a
// one-off and a repeating reminder; "Add reminder" waits while one create runs, so a double press
// makes one reminder. Main thread.

#include "core/Actions/Reminders/ReminderViewRules.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QFrame>

#include <functional>
#include <optional>

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quillstead {

class NewReminderForm final : public QFrame
{
    Q_OBJECT

public:
    // True when the reminder was made.
    using Create = std::function<QCoro::Task<bool>(QString title, QDateTime fireDate, std::optional<QString> cronExpr,
                                                   QString channel)>;

    NewReminderForm(std::function<void()> onCancel, Create onCreate, QWidget *parent = nullptr);

    QString channel() const { return m_channel; }
    void setChannel(const QString &channel);
    ReminderViewRules::Recurrence recurrence() const;
    void setRecurrence(ReminderViewRules::Recurrence recurrence);
    QDateTime fireDate() const;
    bool creating() const { return m_creating; }
    std::optional<QString> channelCaveat() const;

    // "Add reminder": nothing for a blank title or while a create runs.
    void submit();

    QLineEdit *titleField() const { return m_title; }
    QDateTimeEdit *whenPicker() const { return m_when; }
    QComboBox *repeatPicker() const { return m_repeat; }
    QPushButton *channelSegment(const QString &channel) const;
    QLabel *caveatLabel() const { return m_caveat; }
    QWidget *caveatRow() const { return m_caveatRow; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *cancelButton() const { return m_cancel; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    void finishCreate();
    static QCoro::Task<void> runCreate(QPointer<NewReminderForm> form, Create create, QString title, QDateTime fireDate,
                                       std::optional<QString> cron, QString channel, QString recurrence);

    std::function<void()> m_onCancel;
    Create m_onCreate;
    QString m_channel;
    bool m_creating = false;
    QLineEdit *m_title = nullptr;
    QDateTimeEdit *m_when = nullptr;
    QComboBox *m_repeat = nullptr;
    QList<QPushButton *> m_segments;
    QWidget *m_caveatRow = nullptr;
    QLabel *m_caveat = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_cancel = nullptr;
};

} // namespace quillstead
