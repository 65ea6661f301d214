#pragma once

// The channel chips above the catch-up list. The selected channel is optional text; none means
// every channel.

#include "core/Chat/Payloads/CatchupDraftPayload.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace quillstead::CatchupChannelFilter {

// Tapping the active chip clears the filter.
std::optional<QString> toggled(const std::optional<QString> &current, const QString &tapped);
// A filter whose channel has no drafts left falls back to all.
std::optional<QString> effective(const std::optional<QString> &selected, const QList<QString> &available);
// Exact text comparison.
bool matches(const CatchupDraftPayload &payload, const std::optional<QString> &channel);
// Drafts per channel text, most first, ties by channel text ascending.
QList<std::pair<QString, qsizetype>> counts(const QList<CatchupDraftPayload> &payloads);

} // namespace quillstead::CatchupChannelFilter
