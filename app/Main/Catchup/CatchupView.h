#pragma once

// The catch-up pane: the drafted replies in groups (flagged, quick, first-time senders) with the
// channel chips and the kind filter, the job's status line with Run now, the banners, and the
// cleared drafts with their undo. Cards are kept per message and handed a changed draft instead of
// being rebuilt, so a skip on a long list moves one card.

#include "app/Chat/ChatViewModel.h"
#include "app/Main/Catchup/CatchupReplyCard.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quillstead {

class CatchupView final : public QWidget
{
    Q_OBJECT

public:
    enum class Filter { all, flagged, quick };

    explicit CatchupView(ChatViewModel &vm, QWidget *parent = nullptr);

    // The screen's first showing: the status, a scan and a pull of the server's drafts.
    void initialCatchupSync();
    // Asks the server's catch-up job to run now (and forces a scan beside it).
    void runCatchupNow();
    // Recomputes the lists and moves, adds or removes only the cards that changed.
    void render();

    Filter filter() const { return m_filter; }
    void setFilter(Filter filter);
    const std::optional<QString> &selectedChannel() const { return m_selectedChannel; }
    void tapChannel(const QString &channel);
    CatchupReplyCard *card(const QString &messageId) const { return m_cards.value(messageId); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    CatchupReplyCard *makeCard(const QString &id, const CatchupDraftPayload &payload);
    void discuss(const CatchupDraftPayload &payload);

    ChatViewModel &m_vm;
    Filter m_filter = Filter::all;
    std::optional<QString> m_selectedChannel;
    bool m_running = false;
    bool m_didInitialCatchupSync = false;

    QLabel *m_status = nullptr;
    QPushButton *m_runNow = nullptr;
    QWidget *m_chips = nullptr;
    QLabel *m_runFailed = nullptr;
    QLabel *m_banner = nullptr;
    QWidget *m_filters = nullptr;
    QLabel *m_allClear = nullptr;
    QWidget *m_groups[3] = {};
    QLabel *m_groupTitles[3] = {};
    QWidget *m_done = nullptr;
    QHash<QString, QPointer<CatchupReplyCard>> m_cards;
    QHash<QString, QPointer<CatchupDoneCard>> m_doneCards;
};

} // namespace quillstead
