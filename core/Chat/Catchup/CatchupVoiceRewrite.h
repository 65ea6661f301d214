#pragma once

// A rewrite of a draft that may be split into parts, some already sent: the request leaves the
// sent parts alone, and applying the answer puts them back in front.

#include "core/Chat/Payloads/CatchupDraftPayload.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quillstead::CatchupVoiceRewrite {

struct Request
{
    QString draft;
    // The parts to rewrite, when there are two or more.
    std::optional<QStringList> drafts;
    // The parts already sent.
    QStringList keptPrefix;
    bool operator==(const Request &) const = default;
};

Request request(const CatchupDraftPayload &payload);
// False, and the payload unchanged, when the answer holds no text that is not blank.
bool apply(const QString &draft, const std::optional<QStringList> &drafts, const QStringList &keptPrefix,
           CatchupDraftPayload &payload);

} // namespace quillstead::CatchupVoiceRewrite
