#pragma once

#include "app/Main/GettingToKnowYou/GatherViews.h"
#include "core/Services/Memory/ContextGather.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QTimer;
class QVBoxLayout;

namespace quillstead {

class AppCoordinator;
class CardButton;
class ContextGatherViewModel;
class ModalScope;
class OpacityFade;
class PlainTextButton;

// The texts of the screen, chosen from the view model's state.
namespace GettingToKnowYouCopy {
// The notice shown in place of the content, first match wins; none: the act's content.
enum class Notice { none, couldNotStart, skipped, failed };
Notice notice(const std::optional<GatherRun> &run, bool failedToLoad);
// The title of what the screen shows: the act, or the notice that stands in its place.
QString title(const std::optional<GatherRun> &run, bool failedToLoad);
inline const QString couldNotStart
    = QStringLiteral("I couldn't start reading just now. Try again now, or any time from Settings → What Ondi knows.");
inline const QString somethingWentWrong = QStringLiteral(
    "Something went wrong while reading. Nothing was saved — try again now, or from Settings → What Ondi knows.");
inline const QString tryAgain = QStringLiteral("Try again");
inline const QString connectAccount = QStringLiteral("Connect an account");
// A run skipped for want of a connected account, whose notice asks the user to connect one.
bool offersConnect(const std::optional<GatherRun> &run, bool failedToLoad);
// "Done" once the run is over or failed to load, else "Continue in the background".
QString closeText(const std::optional<GatherRun> &run, bool failedToLoad);
// While the run starts or goes on: what it does now and, when known, the time since it started;
// none when there is nothing to wait for.
std::optional<QString> progress(const std::optional<GatherRun> &run, bool failedToLoad,
                                std::optional<qint64> elapsedSeconds);
// A done run with a fact the user can still forget.
bool offersForgetAll(const std::optional<GatherRun> &run);
// The suggested task, in review of a done run.
std::optional<QString> taskToOffer(const std::optional<GatherRun> &run);
} // namespace GettingToKnowYouCopy

// Renders the view model: a header with the title of the act and, while the run starts or goes on,
// a line of what it is doing and for how long, a scrolling body (notice, sources,
// portrait, voice, people, facts, review error) and a footer with forget all, the suggested task and
// the closing button. Holds nothing but the open editors of the fact rows.
class GettingToKnowYouView final : public QWidget
{
    Q_OBJECT
public:
    explicit GettingToKnowYouView(ContextGatherViewModel &vm, QWidget *parent = nullptr);

    QLabel *title() const { return m_title; }
    QWidget *content() const { return m_content; }
    PlainTextButton *forgetAllButton() const { return m_forget; }
    CardButton *taskButton() const { return m_task; }
    PlainTextButton *closeButton() const { return m_close; }

Q_SIGNALS:
    void closeRequested();
    void sendTaskRequested(const QString &task);
    void connectRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void render();
    // The progress line alone, each second while it shows.
    void renderProgress();
    // Under a notice of a run that failed or never started.
    QWidget *retryButton(QWidget *parent);
    void fillContent(QVBoxLayout *column);

    ContextGatherViewModel &m_vm;
    QHash<QString, GatherFactEditor> m_editors;
    QLabel *m_title = nullptr;
    QWidget *m_progressRow = nullptr;
    QLabel *m_progress = nullptr;
    QTimer *m_tick = nullptr;
    QVBoxLayout *m_contentHolder = nullptr;
    QPointer<QWidget> m_content;
    PlainTextButton *m_forget = nullptr;
    CardButton *m_task = nullptr;
    PlainTextButton *m_close = nullptr;
};

// Serves one launch: owns a fresh view model, starts the run with the launch's trigger when first
// shown, stops following it when it goes (the view model with it; the run goes on at the backend),
// and turns the screen's close and send-task into changes of the
// coordinator and the chat. A later launch while shown changes nothing here. It covers the window
// whole: while shown, what lies under it is hidden and the keyboard stays in it (Escape closes it).
class GettingToKnowYouHost final : public QWidget
{
    Q_OBJECT
public:
    GettingToKnowYouHost(AppCoordinator &coordinator, GatherTrigger trigger, QWidget *parent = nullptr,
                         ContextGatherViewModel *vm = nullptr);

    ContextGatherViewModel &viewModel() const { return *m_vm; }
    GettingToKnowYouView *view() const { return m_view; }
    OpacityFade *fade() const { return m_fade; }
    ModalScope *scope() const { return m_scope; }
    // Gives the window back at once and fades out, taking no input; `gone` runs once it is invisible.
    void leave(std::function<void()> gone);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void close();
    void sendTask(const QString &task);
    // The integrations sheet opens on the main window, so the screen over it goes first.
    void openIntegrations();

    AppCoordinator &m_coordinator;
    GatherTrigger m_trigger;
    ContextGatherViewModel *m_vm; // parent: this
    GettingToKnowYouView *m_view;
    OpacityFade *m_fade;
    ModalScope *m_scope; // parent: this
    bool m_started = false;
};

} // namespace quillstead
