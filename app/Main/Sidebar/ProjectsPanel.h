#pragma once

#include "core/Chat/Model/ChatSession.h"

#include <QAbstractButton>
#include <QHash>
#include <QSet>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace quillstead {

class ChatViewModel;
class Clock;
class GlyphButton;

// One project thread: the project mark, its title (two lines at most) and time stamp, then the
// preview of its latest message and, when closed, the "closed" marker. The current one is checked
// (read as the selected tab).
class ProjectRow final : public QAbstractButton
{
    Q_OBJECT
public:
    ProjectRow(const ChatSession &thread, QWidget *parent = nullptr);

    const QString &threadId() const { return m_threadId; }
    // Each redraws only when its text moved.
    void setPreview(const QString &preview);
    void setTimeStamp(const QString &stamp);
    const QString &preview() const { return m_preview; }
    const QString &timeStamp() const { return m_stamp; }
    bool isClosed() const { return m_closed; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString m_threadId;
    QString m_title;
    bool m_closed = false;
    QString m_preview;
    QString m_stamp;
};

// The project threads of the chat, open before closed and the latest first, as the chat orders them,
// under a "PROJECTS" header with a "+" that asks for the new-project sheet; a short text when there
// are none. A change to the projects rebuilds the rows (another thread's change only reads their times
// again); a message change only rewrites preview lines that moved, so a streamed reply touches at most
// the row it streams into.
class ProjectsPanel final : public QWidget
{
    Q_OBJECT
public:
    static inline const QString emptyText = QStringLiteral(
        "Start a project for each thing you're working on — its whole conversation stays in one thread Ondi "
        "remembers. Click + to create one, or just keep talking to Ondi.");
    static inline const QString connectingText = QStringLiteral("Loading your projects…");

    ProjectsPanel(ChatViewModel &chat, Clock *clock = nullptr, QWidget *parent = nullptr);

    QList<ProjectRow *> rows() const { return m_rows; }
    GlyphButton *newProjectButton() const { return m_plus; }
    QLabel *emptyState() const { return m_empty; }
    // Rebuilds the rows from the chat's project threads.
    void rebuild();
    // Rewrites the preview lines that moved; returns how many rows changed.
    int refreshPreviews();
    // While the app is still connecting an empty list is not yet known to be empty: it says it is
    // loading instead of inviting a first project.
    void setConnecting(bool connecting);

private:
    void updateSelection();

    ChatViewModel &m_chat;
    Clock *m_clock;
    GlyphButton *m_plus = nullptr;
    QLabel *m_empty = nullptr;
    QWidget *m_scroll = nullptr;
    QVBoxLayout *m_list = nullptr;
    QList<ProjectRow *> m_rows;
    // The project threads the rows were built from.
    QList<ChatSession> m_builtFrom;
    QHash<QString, ProjectRow *> m_rowsById;
    QSet<QString> m_ids;
    // Where each row's latest message stood at the last full pass (-1: none), its id and the body
    // its preview was made from.
    struct Latest
    {
        qsizetype at = -1;
        QString id;
        QString body;
    };
    struct
    {
        qsizetype messageCount = -1;
        QHash<QString, Latest> index;
        // Each message's thread and mirror list as stored (their data): a message moved to another
        // thread in place shows here, while a growing body does not.
        QList<std::pair<const QChar *, const QString *>> threadsOf;
    } m_latestOf;
};

} // namespace quillstead
