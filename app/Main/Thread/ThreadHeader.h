#pragma once

// The bar over the conversation: avatar, title and subtitle (channel, handle, reply status), the
// invite button, the bell with its notification popover, and on every thread but the assistant's
// an overflow menu to rename, pin, resolve or reopen and delete the thread. It edits nothing itself:
// each choice is an intent.

#include "app/Main/Thread/NotificationSettingsPopover.h"
#include "core/Chat/Model/ChatSession.h"

#include <QPointer>
#include <QWidget>

class QDialog;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;

namespace quillstead {

class ThreadHeader : public QWidget
{
    Q_OBJECT
public:
    // deletionAllowed: the organisation policy lets members delete chats.
    ThreadHeader(const ChatSession &thread, bool deletionAllowed, QWidget *parent = nullptr);

    static QString title(const ChatSession &thread);
    // The subtitle's pieces, joined by dots when drawn.
    static QStringList subtitleParts(const ChatSession &thread);
    static QString defaultHandle(const ChatSession &thread);

    const ChatSession &thread() const { return m_thread; }
    QLabel *titleLabel() const { return m_title; }
    QString subtitleText() const; // the pieces joined by " · "
    QToolButton *bellButton() const { return m_bell; }
    QToolButton *overflowButton() const { return m_overflow; } // null on the assistant thread
    QMenu *overflowMenu() const { return m_menu; }
    QDialog *renameDialog() const { return m_renameDialog; }
    QLineEdit *renameField() const { return m_renameField; }
    NotificationSettingsPopover *notificationPopover() const { return m_popover; }

    void openNotificationPopover();
    void beginRename();
    void confirmDelete();

Q_SIGNALS:
    void renameRequested(const QString &threadId, const QString &title);
    void pinRequested(const QString &threadId, bool pinned);
    void statusRequested(const QString &threadId, quillstead::ThreadStatus status);
    void deleteThreadRequested(const QString &threadId);
    void muteRequested(const QString &threadId, const std::optional<QDateTime> &mutedUntil);
    void soundRequested(const QString &threadId, bool enabled);
    void inviteRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void buildMenu(bool deletionAllowed);

    ChatSession m_thread;
    QLabel *m_title = nullptr;
    QWidget *m_subtitle = nullptr;
    QToolButton *m_bell = nullptr;
    QToolButton *m_overflow = nullptr;
    QMenu *m_menu = nullptr;
    QPointer<QDialog> m_renameDialog;
    QLineEdit *m_renameField = nullptr;
    QPointer<NotificationSettingsPopover> m_popover;
};

} // namespace quillstead
