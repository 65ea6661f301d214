#pragma once

// The paging state of one card's earlier messages: how many are visible, which control shows and
// when a fetch is needed. The view runs the loader the fetch names and reports back; the pager
// does no I/O.

#include "core/Chat/Catchup/CatchupEarlierPage.h"

#include <QList>
#include <QString>

#include <optional>

namespace quillstead {

struct CatchupEarlierPager
{
    enum class Control { showMore, hide, loading, none };

    // Run the loader with `cursor` when fetch holds.
    struct Action
    {
        bool fetch = false;
        QString cursor;
        static Action none() { return {}; }
        static Action fetchFrom(QString cursor) { return {true, std::move(cursor)}; }
        bool operator==(const Action &) const = default;
    };

    // What one show-more tap reveals of messages already loaded.
    static constexpr qsizetype pageSize = 5;

    // Fetched pages, oldest first.
    QList<CatchupContextMessage> fetched;
    // Counted back from the newest earlier message.
    qsizetype revealed = 0;
    bool hasMore = false;
    std::optional<QString> cursor;
    bool isLoading = false;
    bool failed = false;

    CatchupEarlierPager() = default;
    CatchupEarlierPager(bool hasMore, std::optional<QString> cursor)
        : hasMore(hasMore)
        , cursor(std::move(cursor))
    {
    }

    // `seeded` is the draft's own earlier messages, oldest first; "all" is fetched + seeded.
    QList<CatchupContextMessage> all(const QList<CatchupContextMessage> &seeded) const;
    QList<CatchupContextMessage> visible(const QList<CatchupContextMessage> &seeded) const;
    qsizetype remaining(const QList<CatchupContextMessage> &seeded) const;
    Control control(const QList<CatchupContextMessage> &seeded) const;

    Action tapShowMore(const QList<CatchupContextMessage> &seeded);
    // Fetched messages stay, so the next show-more reveals them again without a fetch.
    void tapHide();
    void didFetch(const CatchupEarlierPage &page);
    // revealed, hasMore and cursor stay, so the next tap retries the same cursor.
    void didFail();

    bool operator==(const CatchupEarlierPager &) const = default;

private:
    bool canFetch() const { return hasMore && cursor && !cursor->isEmpty(); }
};

} // namespace quillstead
