#pragma once

// One message of the conversation: avatar, then a column of header line, attachments, body (text,
// working block, steering chip or the card of its kind) and the queued and cancelled notes. A row
// is kept for its message id across publishes and updates only what changed; the list makes rows
// only for the messages near its viewport.

#include "app/Main/Thread/AttachmentPreview.h"
#include "app/Main/Thread/Cards/CardActions.h"
#include "app/Main/Thread/Cards/CardServices.h"
#include "app/Main/Thread/DriveFileChip.h"
#include "app/Main/Thread/WorkingBlock.h"
#include "core/Chat/Model/ChatMessage.h"
#include "core/Chat/Model/ChatSession.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <utility>

class QLabel;
class QMenu;
class QToolButton;
class QVBoxLayout;

namespace quillstead {

class MarkdownMessageView;
class PolicyPreflightGate;

struct MessageRowServices
{
    AttachmentSource attachments;
    DriveAttach driveAttach;
    // The cards' seam to the chat; outlives no row's need of it (the pane owns it), hence guarded.
    QPointer<CardActions> cards;
    std::shared_ptr<CardServices> cardServices;
};

struct MessageRowState
{
    ChatMessage message;
    ChatSession thread;
    bool queued = false;
    bool showsCancelledNote = false;
    // The running turn's steps and status line, for a reply still streaming.
    std::optional<WorkStepList> workSteps;
    std::optional<QString> liveStatus;
    bool operator==(const MessageRowState &) const = default;
};

class MessageRow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int avatarSize = 28;

    MessageRow(MessageRowState state, MessageRowServices services, int contentWidth, QWidget *parent = nullptr);

    const ChatMessage &message() const { return m_state.message; }
    const MessageRowState &state() const { return m_state; }
    // Rebuilds what changed: only the working block for a change of the live values.
    void setState(MessageRowState state);
    void setContentWidth(int width);
    int contentWidth() const { return m_contentWidth; }

    // How many times the body was built; lets tests and the benchmark see reuse.
    int bodyBuilds() const { return m_bodyBuilds; }

    WorkingBlock *workingBlock() const { return m_workingBlock; }
    QWidget *bodyContent() const { return m_body; }
    PolicyPreflightGate *preflightGate() const { return m_gate; }
    QWidget *actionStrip() const { return m_actions; }
    QToolButton *copyButton() const { return m_copyButton; }
    QToolButton *menuButton() const { return m_menuButton; }
    QMenu *messageMenu() const { return m_menu; }
    // The strip shows and takes clicks: the pointer is over the row, or the "…" menu has the
    // keyboard focus or is open.
    bool actionsRevealed() const;
    // The copy button shows: with the strip, or as the "Copied" badge that outlasts it.
    bool copyBadgeShown() const;
    // The context menu's items, as they would show.
    QStringList contextMenuItems() const;
    bool canCopy() const;
    bool canDelete() const;

    // Copies the plain text to the clipboard and shows "Copied" for a moment.
    void copyMessage();
    // Asks "Delete this message?" and emits deleteRequested when confirmed.
    void confirmDelete();

    // A height for a message whose row is not made yet.
    static int estimatedHeight(const ChatMessage &message, int contentWidth);

Q_SIGNALS:
    void deleteRequested(const quillstead::ChatMessage &message);
    void removeQueuedRequested(const quillstead::ChatMessage &message);
    // "Ask again" under a reply that failed: the binder sends the question before it once more.
    void askAgainRequested(const quillstead::ChatMessage &failedReply);

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildAll();
    void buildHeader();
    void buildBody();
    // Hands the changed message to the card of the same kind, else builds the body again.
    void refreshBody();
    void buildNotes();
    void buildActions();
    void placeActions();
    void updateActionsVisibility();
    // Deletes the action strip, its buttons and menu forgotten first.
    void dropActions();
    void updateDimming();
    QWidget *textBody(QWidget *parent);
    QWidget *textBubble(const QString &text, QWidget *parent);
    QWidget *errorBubble(const QString &text, QWidget *parent);
    int linkPreviewWidth() const;
    WorkingBlockModel liveModel() const;

    MessageRowState m_state;
    MessageRowServices m_services;
    int m_contentWidth;
    bool m_hovering = false;
    bool m_menuFocused = false;
    bool m_menuOpen = false;
    bool m_copied = false;
    int m_bodyBuilds = 0;

    QWidget *m_avatar = nullptr;
    QWidget *m_column = nullptr;
    QVBoxLayout *m_columnLayout = nullptr;
    QWidget *m_header = nullptr;
    QWidget *m_attachments = nullptr;
    QWidget *m_bodyHolder = nullptr;
    QVBoxLayout *m_bodyHolderLayout = nullptr;
    QWidget *m_body = nullptr;
    // Around the body, whatever its kind.
    PolicyPreflightGate *m_gate = nullptr;
    QWidget *m_notes = nullptr;
    WorkingBlock *m_workingBlock = nullptr;
    QWidget *m_actions = nullptr;
    QToolButton *m_copyButton = nullptr;
    QToolButton *m_menuButton = nullptr;
    QMenu *m_menu = nullptr;
    // Whether the strip was made to copy and to delete; none while no strip was made.
    std::optional<std::pair<bool, bool>> m_actionsFor;
    QList<QPointer<MarkdownMessageView>> m_textViews;
};

} // namespace quillstead
