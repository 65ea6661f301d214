#pragma once

// The conversation around a drafted reply's incoming message, as chat bubbles: earlier messages
// revealed on request (and fetched page by page when the channel can load them), the default window
// with runs of unrelated messages folded, the incoming message emphasised, and the replies already
// posted in its thread. It reads the draft and never changes it; its own state is which earlier
// messages show, which runs are open and which bubbles are expanded.

#include "core/Chat/Catchup/CatchupContextRegistry.h"
#include "core/Chat/Catchup/CatchupEarlierPager.h"
#include "core/Chat/Payloads/CatchupDraftPayload.h"

#include <QColor>
#include <QSet>
#include <QWidget>

#include <optional>

class QLabel;
class QAbstractButton;
class QVBoxLayout;

namespace quillstead {

class LineLimitedText;

// One message as a bubble: the user's own at the trailing edge in the channel's fill, others at the
// leading edge on paper with their sender's name above. A clamped bubble shows three lines and an
// expand control when the whole text takes more.
class ChatBubble final : public QWidget
{
    Q_OBJECT

public:
    struct Look
    {
        QString text;
        std::optional<QString> name;
        bool fromMe = false;
        QColor fill;
        bool clamped = true;
        bool emphasized = false;
        bool dimmed = false;
    };
    static constexpr int clampLines = 3;
    static constexpr int oppositeInset = 56;

    explicit ChatBubble(Look look, bool expanded = false, QWidget *parent = nullptr);

    const Look &look() const { return m_look; }
    bool isExpanded() const { return m_expanded; }
    // Whether the expand control shows: clamped, and the whole text needs more than three lines.
    bool offersExpand() const;
    QWidget *body() const { return m_body; }
    LineLimitedText *textView() const { return m_text; }
    QLabel *nameLabel() const { return m_name; }
    QAbstractButton *expandButton() const { return m_expand; }
    void setExpanded(bool expanded);

Q_SIGNALS:
    void expandedChanged(bool expanded);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refreshExpand();

    Look m_look;
    bool m_expanded = false;
    QLabel *m_name = nullptr;
    QWidget *m_body = nullptr;
    LineLimitedText *m_text = nullptr;
    QAbstractButton *m_expand = nullptr;
};

class CatchupContextBubbles final : public QWidget
{
    Q_OBJECT

public:
    static inline const QString earlierFailed = QStringLiteral("Couldn't load earlier messages — try again");

    CatchupContextBubbles(CatchupDraftPayload payload, std::optional<CatchupContextRegistry::Loader> loadEarlier,
                          QWidget *parent = nullptr);

    // A newer copy of the same draft: the pager, open runs and expanded bubbles stay.
    void setPayload(const CatchupDraftPayload &payload);

    // The id of the run's first message, else "true|sender|text" from it.
    static QString runKey(const QList<CatchupContextMessage> &run);
    // The sender's name is left off the incoming message when the message before it came from them.
    static bool inboundNameShown(const CatchupDraftPayload &payload);

    const CatchupEarlierPager &pager() const { return m_pager; }
    const QSet<QString> &openRuns() const { return m_openRuns; }
    // Revealed earlier messages first, then the default window, the incoming one, the replies.
    QList<ChatBubble *> bubbles() const;

    void showMoreEarlier();
    void hideEarlier();
    void toggleRun(const QString &key);

private:
    QColor fill() const;
    ChatBubble *addBubble(QVBoxLayout *column, const QString &slot, ChatBubble::Look look);
    ChatBubble::Look lookOf(const CatchupContextMessage &message, bool dimmed) const;
    void rebuild();
    void addEarlierControl();
    void addRun(const QList<CatchupContextMessage> &run);
    void addThreadReplies();

    CatchupDraftPayload m_payload;
    std::optional<CatchupContextRegistry::Loader> m_loadEarlier;
    CatchupEarlierPager m_pager;
    QSet<QString> m_openRuns;
    // Bubbles the user expanded, by their list and position.
    QSet<QString> m_expanded;
    QWidget *m_content = nullptr;
};

} // namespace quillstead
