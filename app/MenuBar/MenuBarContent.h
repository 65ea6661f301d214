#pragma once

#include "app/Coordinator/AppCoordinatorTypes.h"
#include "core/Chat/Model/ChatSession.h"

#include <QList>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace quillstead {

// The tray popup's column, 280 wide: what the assistant is doing now, the five most recent
// conversations other than the assistant's own and the application commands. Shows values and
// emits intents; the tray item carries them out.
class MenuBarContent : public QWidget
{
    Q_OBJECT

public:
    static constexpr int columnWidth = 280;
    static constexpr int recentLimit = 5;

    enum class Command { openMain, settings, checkForUpdates, diagnostics, help, signOut, quit };
    Q_ENUM(Command)

    struct State
    {
        CoordinatorPhase phase;
        QString hotkeyLabel;
        QList<ChatSession> threads; // in the chat's order
    };

    static QString phaseTitle(const CoordinatorPhase &phase);
    // Only while idle: "Hold <label> anywhere on this computer".
    static std::optional<QString> subheadText(const CoordinatorPhase &phase, const QString &hotkeyLabel);
    // The first five threads that are not the assistant's, in order.
    static QList<ChatSession> recentThreads(const QList<ChatSession> &threads);
    // The commands in their rows' order, with their titles.
    static QList<std::pair<Command, QString>> commands();

    explicit MenuBarContent(State state, QWidget *parent = nullptr);
    void setState(State state);

Q_SIGNALS:
    void threadChosen(const QString &threadId);
    void commandChosen(quillstead::MenuBarContent::Command command);

private:
    void rebuildHeaderAndRecent();

    State m_state;
    QVBoxLayout *m_top;   // header and recent list, rebuilt on each state
    QWidget *m_dynamic = nullptr;
};

} // namespace quillstead
