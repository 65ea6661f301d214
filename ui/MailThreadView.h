#pragma once

#include "core/Actions/Mail/MailThreadClient.h"

#include <QColor>
#include <QDateTime>
#include <QLocale>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>
#include <variant>

class QAbstractButton;
class QVBoxLayout;

namespace quillstead {

// The display rules of a thread's messages.
namespace MailThreadRules {

// A preview body longer than 280 characters or of more than four lines offers "Show more".
bool offersToggle(const QString &trimmedBody);

// The locale's date with the time, the day named in words ("Today", "Yesterday") when it is one.
QString shortDate(const QDateTime &date, const QDateTime &now, const QLocale &locale);
// The locale's date with the time, never relative.
QString headerDate(const QDateTime &date, const QLocale &locale);

// An address list as a person reads it: each name with its address after it in brackets, never
// the header's quoting ("\"Raman, Priya\" <p@x>" reads "Raman, Priya (p@x)"), an address alone
// when no other name is given; a list this cannot read as given.
QString readableMailboxes(const QString &addresses);

// From, To, Cc (readable), Date and Subject, each trimmed, left out when absent or blank.
QList<QPair<QString, QString>> headerRows(const MailThreadMessage &message, const QLocale &locale);

} // namespace MailThreadRules

// A whole mail thread, fetched when first shown and again when the thread id changes, its messages
// newest first as preview boxes (the body cut to four lines behind a "Show more" toggle) or, with
// fullEmail, the newest as the full e-mail. When the thread cannot be shown it falls back to the
// caller's preview and a reason line. A late answer for an earlier thread id is dropped.
class MailThreadView : public QWidget
{
    Q_OBJECT

public:
    struct Options
    {
        MailThreadProvider provider = MailThreadProvider::gmail;
        QString threadId;
        std::optional<QString> account;
        std::optional<QString> fallbackPreview;
        QColor accent;
        bool fullEmail = false;
        // Opens where the account is reconnected; when set, a thread the account itself keeps from
        // being read offers it under the reason.
        std::function<void(MailThreadProvider)> onReconnect;
    };

    struct Loading
    {
    };
    struct Loaded
    {
        MailThreadFetchResult result;
    };
    struct Failed
    {
        QString reason;
        // Another try may load it: not for a thread that is gone or a setup that is missing.
        bool retryable = true;
    };
    using Phase = std::variant<Loading, Loaded, Failed>;

    MailThreadView(Options options, MailThreadFetcher fetcher, QWidget *parent = nullptr);

    const Options &options() const { return m_options; }
    const Phase &phase() const { return m_phase; }
    bool isExpanded(const QString &messageId) const { return m_expandedIds.contains(messageId); }

    // Starts a new load for another thread; the answer for the old one is dropped.
    void setThreadId(const QString &threadId);

    // The clock the relative dates are read against (tests fix it).
    void setNow(std::function<QDateTime()> now);

    // "Couldn't load the thread." for a failure without a description of its own.
    static QString describeFailure(const std::exception_ptr &failure);
    static bool isRetryable(const std::exception_ptr &failure);

Q_SIGNALS:
    void phaseChanged();
    void openUrlRequested(const QUrl &url);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void load();
    void finish(quint64 generation, Phase phase);
    void rebuild();
    QWidget *loadingRow();
    // With `retry`, a Retry that loads the thread again under the reason (a failed load, not a thread
    // that cannot be read at all).
    QWidget *fallbackBlock(const std::optional<QString> &reason, bool retry = false, bool reconnect = false);
    QWidget *previewRow(const MailThreadMessage &message);
    QWidget *fullEmailRow(const MailThreadMessage &message);
    void toggle(const QString &messageId);

    Options m_options;
    MailThreadFetcher m_fetcher;
    Phase m_phase = Loading{};
    QSet<QString> m_expandedIds;
    quint64 m_generation = 0;
    bool m_started = false;
    std::function<QDateTime()> m_now;
    QVBoxLayout *m_layout = nullptr;
};

// The thread behind a "Show thread" / "Hide thread" toggle: expanding makes the thread view anew (and
// so fetches again); collapsing discards it.
class MailThreadDisclosureRow : public QWidget
{
    Q_OBJECT

public:
    MailThreadDisclosureRow(MailThreadView::Options options, MailThreadFetcher fetcher, bool expanded = false,
                            QWidget *parent = nullptr);

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    MailThreadView *threadView() const { return m_thread; }
    QAbstractButton *toggleButton() const { return m_button; }

Q_SIGNALS:
    void expandedChanged(bool expanded);
    void openUrlRequested(const QUrl &url);

private:
    void sync();

    MailThreadView::Options m_options;
    MailThreadFetcher m_fetcher;
    bool m_expanded = false;
    QAbstractButton *m_button = nullptr;
    MailThreadView *m_thread = nullptr;
    QVBoxLayout *m_layout = nullptr;
};

} // namespace quillstead
