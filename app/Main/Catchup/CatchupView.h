#pragma once

// The catch-up pane: the drafted replies in groups (flagged, quick, first-time senders) under a
// hero with the job's status, Run now, the channel chips, the cleared count and Send all; the
// banners; the kind filter; the all-clear card; and the cleared drafts with their undo. Cards are
// kept per message and handed a changed draft instead of being rebuilt, so a skip on a long list
// moves one card. Every task started here holds the view and the view model weakly and changes
// nothing once either is gone.

#include "app/Chat/ChatViewModel.h"
#include "app/Main/Catchup/CatchupDoneCard.h"
#include "app/Main/Catchup/CatchupReplyCard.h"
#include "core/Services/Async/OwnerLifetime.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quillstead {

class Announcer;
class AppCoordinator;
class CatchupCardStack;
struct ScheduledJobSummary;

// The sheet that connects the Messages database, registered by the application through
// SharedInstance. None: a request is logged and handled as if the sheet closed at once.
class CatchupConnectSheet
{
public:
    virtual ~CatchupConnectSheet() = default;
    // onConnected once everything is granted; onClosed when the sheet goes, however it goes.
    virtual void present(QWidget *host, std::function<void()> onConnected, std::function<void()> onClosed) = 0;
};

// A thin track with its filled share; values outside 0…1 are clamped when drawn.
class CatchupProgressBar final : public QWidget
{
    Q_OBJECT

public:
    explicit CatchupProgressBar(QWidget *parent = nullptr);
    void setValue(double value);
    double value() const { return m_value; }
    // The fill's width at a track width.
    static double fillWidth(double width, double value);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_value = 0;
};

// The pane's title row: inbox tile, title and subtitle, and the window's header accessory.
class CatchupSectionHead final : public QWidget
{
    Q_OBJECT

public:
    CatchupSectionHead(const QString &title, const QString &subtitle, QWidget *accessory, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

class CatchupView final : public QWidget
{
    Q_OBJECT

public:
    enum class Filter { all, flagged, quick };

    struct Options
    {
        // Voice edits of a draft go through it; none hides the voice edit control.
        AppCoordinator *coordinator = nullptr;
        // The window's invite button for the header; none leaves the header without it.
        std::function<QWidget *(std::function<void()> onInvite, QWidget *parent)> inviteButton;
    };

    static constexpr std::chrono::seconds pollInterval{4};
    static constexpr std::chrono::seconds initialSyncDeadline{90};
    static constexpr std::chrono::seconds runNowDeadline{180};
    // The screen knows the drafts, not which sources are connected: it names none.
    static inline const QString subtitle = QStringLiteral("Replies drafted from your connected sources");

    explicit CatchupView(ChatViewModel &vm, QWidget *parent = nullptr);
    CatchupView(ChatViewModel &vm, Options options, QWidget *parent = nullptr);

    static std::optional<Filter> filterFromRawValue(const QString &raw);
    static QString rawValue(Filter filter);
    // The all-clear card's detail line; `scheduleWords` is the job's schedule in words, when it has some.
    static QString allClearDetail(bool anyDrafts, qsizetype sentCount, const std::optional<QString> &lastRunAt,
                                  const std::optional<QString> &scheduleWords = std::nullopt);
    // The hero's sentence under the headline: what a run did, once one ran or drafted; what waits decides
    // whether the person is asked to read and send.
    static QString description(bool ran, qsizetype drafted, qsizetype waiting);
    // "every day at 8:00 AM" for the job's schedule; none for a schedule without plain words.
    static std::optional<QString> scheduleWords(const std::optional<ScheduledJobSummary> &job);
    // The hero's headline in its three runs: the count, the serif word and the rest.
    struct Headline
    {
        QString count, accent, rest;
    };
    static Headline headline(qsizetype waiting);
    static std::optional<ScheduledJobSummary> catchupJob();

    // Each showing: the job list (when empty), the first showing's sync, the status and a scan.
    void appear();
    // Pulls the server's drafts, then polls every 4 s for up to 90 s until drafts come or the job ran.
    void initialCatchupSync();
    // Asks the server's catch-up job to run now with a forced scan beside it and waits (polling every
    // 4 s, at most 180 s) until the job's last run moves.
    void runCatchupNow();
    bool isRunning() const { return m_running; }
    Announcer &announcer() const { return *m_announcer; }
    // Sends the shown channel's pending drafts that can go out and are not cold, one after another.
    void sendAll();
    // Recomputes the lists and moves, adds or removes only the cards that changed.
    void render();

    Filter filter() const { return m_filter; }
    void setFilter(Filter filter);
    const std::optional<QString> &selectedChannel() const { return m_selectedChannel; }
    void tapChannel(const QString &channel);
    CatchupReplyCard *card(const QString &messageId) const { return m_cards.value(messageId); }
    CatchupDoneCard *doneCard(const QString &messageId) const { return m_doneCards.value(messageId); }
    bool showingIMessageConnect() const { return m_showingIMessageConnect; }

Q_SIGNALS:
    void inviteRequested();

protected:
    void showEvent(QShowEvent *event) override;

private:
    CatchupReplyCard *makeCard(const QString &id, const CatchupDraftPayload &payload, QWidget *parent);
    void discuss(const QString &id);
    void openIMessageConnect();
    void refreshVoiceStates();
    void setRunning(bool running);
    void renderBanner();
    QWidget *buildHero(QWidget *parent);
    QWidget *buildFilterStrip(QWidget *parent);
    QWidget *buildAllClear(QWidget *parent);
    QWidget *buildGroup(int g, QWidget *parent);
    QWidget *buildDone(QWidget *parent);

    ChatViewModel &m_vm;
    QPointer<AppCoordinator> m_coordinator;
    // Ends the waits this view started when it goes.
    OwnerLifetime m_lifetime;
    Filter m_filter = Filter::all;
    std::optional<QString> m_selectedChannel;
    bool m_running = false;
    Announcer *m_announcer = nullptr; // parent: this
    bool m_didInitialCatchupSync = false;
    bool m_showingIMessageConnect = false;
    QList<QString> m_channelPending;
    QString m_chipsKey;

    QLabel *m_status = nullptr;
    QAbstractButton *m_runNow = nullptr;
    QLabel *m_headline = nullptr;
    QLabel *m_headlineAccent = nullptr;
    QLabel *m_headlineRest = nullptr;
    QWidget *m_chips = nullptr;
    QLabel *m_clearedCount = nullptr;
    QLabel *m_clearedTotal = nullptr;
    CatchupProgressBar *m_progress = nullptr;
    QWidget *m_progressAndSendAll = nullptr;
    QPushButton *m_sendAll = nullptr;
    QWidget *m_runFailed = nullptr;
    QWidget *m_banner = nullptr;
    QLabel *m_runFailedDetail = nullptr;
    QLabel *m_bannerTitle = nullptr;
    QLabel *m_bannerDetail = nullptr;
    QPushButton *m_bannerButton = nullptr;
    QWidget *m_filters = nullptr;
    QPushButton *m_segments[3] = {};
    QWidget *m_allClear = nullptr;
    QLabel *m_allClearDetail = nullptr;
    QLabel *m_description = nullptr;
    QWidget *m_groups[3] = {};
    QLabel *m_groupCounts[3] = {};
    CatchupCardStack *m_groupCards[3] = {};
    QWidget *m_done = nullptr;
    QLabel *m_doneCount = nullptr;
    CatchupCardStack *m_doneCards_ = nullptr;
    QHash<QString, QPointer<CatchupReplyCard>> m_cards;
    QHash<QString, QPointer<CatchupDoneCard>> m_doneCards;
};

} // namespace quillstead
