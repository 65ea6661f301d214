#include "core/Chat/Catchup/CatchupEarlierPager.h"

#include <algorithm>

namespace quillstead {

QList<CatchupContextMessage> CatchupEarlierPager::all(const QList<CatchupContextMessage> &seeded) const
{
    return fetched + seeded;
}

QList<CatchupContextMessage> CatchupEarlierPager::visible(const QList<CatchupContextMessage> &seeded) const
{
    const QList<CatchupContextMessage> everything = all(seeded);
    const qsizetype shown = std::clamp<qsizetype>(revealed, 0, everything.size());
    return everything.mid(everything.size() - shown);
}

qsizetype CatchupEarlierPager::remaining(const QList<CatchupContextMessage> &seeded) const
{
    return std::max<qsizetype>(0, fetched.size() + seeded.size() - revealed);
}

CatchupEarlierPager::Control CatchupEarlierPager::control(const QList<CatchupContextMessage> &seeded) const
{
    if (isLoading)
        return Control::loading;
    if (remaining(seeded) > 0 || canFetch())
        return Control::showMore;
    return revealed <= 0 ? Control::none : Control::hide;
}

CatchupEarlierPager::Action CatchupEarlierPager::tapShowMore(const QList<CatchupContextMessage> &seeded)
{
    if (isLoading)
        return Action::none();
    const qsizetype rest = fetched.size() + seeded.size() - revealed;
    if (rest > 0) {
        revealed += std::min(rest, pageSize);
        failed = false;
        return Action::none();
    }
    if (canFetch()) {
        isLoading = true;
        failed = false;
        return Action::fetchFrom(*cursor);
    }
    return Action::none();
}

void CatchupEarlierPager::tapHide()
{
    revealed = 0;
    failed = false;
}

void CatchupEarlierPager::didFetch(const CatchupEarlierPage &page)
{
    isLoading = false;
    failed = false;
    fetched = page.messages + fetched;
    revealed += page.messages.size();
    hasMore = page.hasMore;
    // A page without a new cursor (or with the one just used) would fetch itself again: it ends
    // paging instead, and its messages still show.
    const bool advances = page.cursor && !page.cursor->isEmpty() && page.cursor != cursor;
    if (page.messages.isEmpty() || !advances) {
        hasMore = false;
        cursor.reset();
        return;
    }
    cursor = page.cursor;
}

void CatchupEarlierPager::didFail()
{
    isLoading = false;
    failed = true;
}

} // namespace quillstead
