#pragma once

#include "app/Coordinator/AppCoordinatorTypes.h"
#include "core/Chat/Model/ChatSession.h"

#include <QList>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace quillstead {

// The tray panel's own texts.
namespace MenuBarCopy {
extern const QString signedOut;
extern const QString signInHint;
extern const QString signIn;
} // namespace MenuBarCopy

// The tray popup's column, 280 wide: what the assistant is doing now, the five most recent
// conversations other than the assistant's own and the application commands. Signed out, it says
// so and offers only what needs no account. Shows values and emits intents; the tray item carries
// them out.
class MenuBarContent : public QWidget
{
    Q_OBJECT

public:
    static constexpr int columnWidth = 280;
    static constexpr int recentLimit = 5;

    enum class Command { openMain, settings, checkForUpdates, diagnostics, help, signOut, quit, signIn };
    Q_ENUM(Command)

    struct State
    {
        CoordinatorPhase phase;
        QString assistantKeyLabel;
        QList<ChatSession> threads; // in the chat's order
        bool signedIn = true;
    };

    static QString phaseTitle(const CoordinatorPhase &phase);
    // Only while idle: "Hold <label> anywhere on this computer".
    static std::optional<QString> subheadText(const CoordinatorPhase &phase, const QString &assistantKeyLabel);
    // The panel's head: the phase's title and hint, or when signed out that and what to do.
    static QString statusTitle(const State &state);
    static std::optional<QString> statusHint(const State &state);
    // The first five threads that are not the assistant's, in order.
    static QList<ChatSession> recentThreads(const QList<ChatSession> &threads);
    // The commands in their rows' order, with their titles: signed out, sign-in and those that need
    // no account.
    static QList<std::pair<Command, QString>> commands(bool signedIn = true);

    explicit MenuBarContent(State state, QWidget *parent = nullptr);
    void setState(State state);

Q_SIGNALS:
    void threadChosen(const QString &threadId);
    void commandChosen(quillstead::MenuBarContent::Command command);

private:
    void rebuild();
    void addRecent(QVBoxLayout *column);

    State m_state;
    QVBoxLayout *m_column;
    QWidget *m_dynamic = nullptr; // header, recent list and commands, rebuilt on each state
};

} // namespace quillstead
