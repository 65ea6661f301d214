#pragma once

// The conversation pane: header, the mirror banner of a Slack thread, the conversation (message list,
// the assistant's front door or the empty-thread hints) and the composer slot. Fed with values and
// emitting intents; rows are kept by message id across publishes, built as they near the viewport
// and freed far from it.

#include "app/Main/Thread/FrontDoorRules.h"
#include "app/Main/Thread/MessageRow.h"
#include "app/Main/Thread/ThreadEntries.h"
#include "app/Services/Account/GlobalKeysState.h"
#include "app/Services/Voice/HotkeyBinding.h"
#include "core/Chat/Model/ChatMessage.h"
#include "core/Chat/Model/ChatSession.h"
#include "core/Services/Async/OwnerLifetime.h"

#include <QHash>
#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;

namespace quillstead {
class EmptyMainState;
}

class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace quillstead {

class AssistantBrief;
class ThreadFocus;
class ThreadHeader;
class ThreadListContent;

// What the assistant thread's front door reads from outside the chat.
struct FrontDoorInputs
{
    std::optional<QString> firstName;
    FrontDoor::Counts counts;
    bool operator==(const FrontDoorInputs &other) const
    {
        return firstName == other.firstName && counts.pendingDrafts == other.counts.pendingDrafts
            && counts.pressingTasks == other.counts.pressingTasks
            && counts.remindersToday == other.counts.remindersToday
            && counts.remindersNeedingAttention == other.counts.remindersNeedingAttention
            && counts.helpersThatRan == other.counts.helpersThatRan;
    }
};

// A day's divider: hairline, upper-cased label, hairline.
class DayDivider : public QWidget
{
    Q_OBJECT
public:
    explicit DayDivider(const QString &label, QWidget *parent = nullptr);
    QString label() const { return m_label; }

private:
    QString m_label;
};

// "Load 60 earlier messages" in a soft capsule.
class LoadEarlierButton : public QWidget
{
    Q_OBJECT
public:
    explicit LoadEarlierButton(QWidget *parent = nullptr);
    void setRemaining(qsizetype remaining);
    QPushButton *button() const { return m_button; }

Q_SIGNALS:
    void loadRequested();

private:
    QPushButton *m_button;
};

// "Live mirror · Slack thread" under the header of a mirrored thread.
class MirrorBanner : public QWidget
{
    Q_OBJECT
public:
    MirrorBanner(ThreadChannel channel, const QString &sourceLabel, QWidget *parent = nullptr);
    // The banner's line; a sync time is named only once the mirror reports one.
    static QString text(ThreadChannel channel, const QString &sourceLabel);
    QString shownText() const;

private:
    QLabel *m_text;
};

class ThreadPane : public QWidget
{
    Q_OBJECT
public:
    static constexpr int minContentWidth = ThreadColumn::minWidth;
    static constexpr int maxContentWidth = ThreadColumn::maxWidth;

    explicit ThreadPane(MessageRowServices services = {}, QWidget *parent = nullptr);
    ~ThreadPane() override;

    // The pane's width less 44, clamped to 200…820; 820 when not finite.
    static int contentWidthFor(double paneWidth);
    static bool shouldShowMirror(const ChatSession &thread);
    // What the cards ask of the chat; null where no chat is bound.
    CardActions *cardActions() const;

    // With messages, a switch shows them at once (no empty state in between).
    void setThread(const ChatSession &thread, const std::optional<QList<ChatMessage>> &messages = std::nullopt);
    void setMessages(const QList<ChatMessage> &messages);
    void setLiveStatus(const QHash<QString, QString> &liveStatus);
    void setWorkSteps(const QHash<QString, WorkStepList> &workSteps);
    void setQueuedIds(const QSet<QString> &queuedIds);
    // A message another part asks to see; handled once its thread has it.
    void setRevealRequest(const std::optional<QString> &messageId);
    // Shows "Couldn't delete message" while set; dismissing it emits deleteErrorDismissed.
    void setDeleteError(const std::optional<QString> &error);
    void setFrontDoorInputs(const FrontDoorInputs &inputs);
    // The assistant hot key's name, for the empty-thread hints and the setup strip's hint.
    void setAssistantKeyLabel(const QString &label);
    // Whether that key reaches Ondi here: the empty thread's and the setup strip's hints name it only then.
    void setAssistantKeyReaches(KeyReach reach);
    // The brief on top of the assistant thread; null elsewhere.
    AssistantBrief *brief() const;
    // The thread whose empty front door this pane showed last.
    const std::optional<QString> &frontDoorThreadId() const { return m_frontDoorThreadId; }
    // The organisation lets members delete chats (the header's delete item).
    void setDeletionAllowed(bool allowed);
    // Replaces the composer stand-in; the pane takes ownership.
    void setComposer(QWidget *composer);

    const ChatSession &thread() const { return m_thread; }
    int window() const { return m_window; }
    void loadEarlier();
    // The message column's width, which the composer's column shares.
    int contentWidth() const;

    // What the conversation area shows.
    enum class Area { list, frontDoor, emptyHints };
    Area area() const;
    ThreadHeader *header() const { return m_header; }
    QScrollArea *scrollArea() const { return m_scroll; }
    LoadEarlierButton *loadEarlierButton() const { return m_loadEarlier; }
    MirrorBanner *mirrorBanner() const { return m_mirror; }
    QWidget *composer() const { return m_composer; }
    QMessageBox *deleteErrorAlert() const { return m_deleteAlert; }
    // The entries the list shows, in order, by id.
    QStringList visibleEntryIds() const;
    // The message's row while it is built (near the viewport); null otherwise.
    MessageRow *row(const QString &messageId) const;

    bool isDropTargeted() const { return m_dropTargeted; }
    // Where dropped file data is copied (the private dropped-files folder by default).
    void setDropFolder(const QString &folder) { m_dropFolder = folder; }

Q_SIGNALS:
    void deleteMessageRequested(const quillstead::ChatMessage &message);
    void removeQueuedRequested(const quillstead::ChatMessage &message);
    void askAgainRequested(const quillstead::ChatMessage &failedReply);
    // On a later turn than the drop, once the dropped items are local files.
    void filesDropped(const QList<QUrl> &files);
    void revealHandled();
    void deleteErrorDismissed();
    void renameRequested(const QString &threadId, const QString &title);
    void pinRequested(const QString &threadId, bool pinned);
    void statusRequested(const QString &threadId, quillstead::ThreadStatus status);
    void deleteThreadRequested(const QString &threadId);
    void muteRequested(const QString &threadId, const std::optional<QDateTime> &mutedUntil);
    void soundRequested(const QString &threadId, bool enabled);
    // The header's "Invite team".
    void inviteRequested();
    // Each scroll to the bottom: the pass number (-1 for a follow of a growing reply) and animation.
    void scrolledToBottom(int pass, bool animated);
    void revealedMessage(const QString &messageId);
    void openScreenRequested(quillstead::FrontDoor::Screen screen);
    // An example's prompt: put into the composer, not sent.
    void composerFillRequested(const QString &text);
    // A starter suggestion: put into the composer and sent at once.
    void suggestionSent(const QString &text);
    // The setup strip's "Add": the integrations sheet, with no provider chosen.
    void addIntegrationsRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // The pane's parts top to bottom, as the Tab order walks them.
    QList<QWidget *> focusBlocks() const;
    void rebuildChrome();
    void rebuildFrontDoor();
    void rebuildListTop();
    QWidget *frontDoorSections(QWidget *parent);
    // A part rebuilt its controls: the Tab order is set again.
    void invalidateFocusOrder();
    AssistantBrief *makeBrief(bool standalone, QWidget *parent);
    void refresh();
    void refreshList(bool appearing);
    // Groups the messages of the window, not all of them, so its first day has its divider.
    void groupWindow();
    // The list's key of the entry at `index` of all entries: a message's id; a divider's id and the
    // id of the message under it, since one label can open two dividers.
    QString entryKey(qsizetype index) const;
    QStringList entryKeys(qsizetype from, qsizetype to) const;
    QWidget *buildEntry(qsizetype index, QWidget *parent);
    int estimateEntry(qsizetype index, int width) const;
    void showLoadEarlier();
    MessageRowState rowState(const ChatMessage &message) const;
    void connectRow(MessageRow *row);
    void pinToBottom(const QString &label, bool animated);
    void scrollToBottom(bool animated);
    // The composer's content in the message column; its ground stays the pane's width.
    void placeComposer();
    void handleReveal();
    static QCoro::Task<void> pinPass(QPointer<ThreadPane> pane, int pass, int delayMs, QString label, bool animated,
                                     CancellationToken token);
    // "scroll.begin" when the list starts moving from rest, "scroll.end" when it rests again.
    void setScrollPhase(bool barDown, bool wheeling);
    static QCoro::Task<void> wheelSettles(QPointer<ThreadPane> pane, CancellationToken token);
    static QCoro::Task<void> revealLater(QPointer<ThreadPane> pane, QString messageId, CancellationToken token);

    MessageRowServices m_services;
    ChatSession m_thread;
    bool m_hasThread = false;
    QList<ChatMessage> m_messages;
    QHash<QString, QString> m_liveStatus;
    QHash<QString, WorkStepList> m_workSteps;
    QSet<QString> m_queuedIds;
    std::optional<QString> m_revealRequest;
    int m_window = MessageWindow::initial;
    // The window's messages under their days: its first day keeps its divider however it is cut.
    QList<ThreadEntry> m_entries;
    qsizetype m_hidden = 0; // messages above the window
    bool m_dropTargeted = false;
    QString m_dropFolder;
    bool m_deletionAllowed = true;
    std::optional<ThreadScrollPlan::Signal> m_signal;
    QString m_signalThreadId;

    QVBoxLayout *m_layout = nullptr;
    ThreadHeader *m_header = nullptr;
    MirrorBanner *m_mirror = nullptr;
    QWidget *m_mirrorHolder = nullptr;
    QStackedWidget *m_areas = nullptr;
    QScrollArea *m_scroll = nullptr;
    ThreadListContent *m_content = nullptr;
    LoadEarlierButton *m_loadEarlier = nullptr;
    int m_dividerHeight = 0;
    QWidget *m_frontDoor = nullptr;
    QVBoxLayout *m_frontDoorLayout = nullptr;
    QWidget *m_listTop = nullptr;
    QPointer<AssistantBrief> m_doorBrief;
    QPointer<AssistantBrief> m_listBrief;
    QPointer<QWidget> m_doorSections;
    QPointer<QWidget> m_listSections;
    FrontDoorInputs m_frontDoorInputs;
    std::optional<QString> m_frontDoorThreadId;
    std::optional<bool> m_listTopStandalone;
    EmptyMainState *m_emptyHints = nullptr;
    QString m_assistantKeyLabel = HotkeyKeySpec::label(HotkeyBinding::defaultKeyCode);
    KeyReach m_assistantKeyReach = KeyReach::reaches;
    QWidget *m_composer = nullptr;
    QWidget *m_dropOverlay = nullptr;
    QPointer<QMessageBox> m_deleteAlert;
    bool m_barDown = false;
    bool m_wheeling = false;
    qint64 m_lastWheelMs = 0;
    // Before the widgets it watches: it goes first when the pane does.
    std::unique_ptr<ThreadFocus> m_focus;
    OwnerLifetime m_lifetime;
};

} // namespace quillstead
