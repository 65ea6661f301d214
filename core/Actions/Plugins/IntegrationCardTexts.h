#pragma once

// The words of the Drive and Linear cards: per-action labels, symbols and receipts of a Drive
// change, the status words, and the size line of a file.

#include "core/Chat/Payloads/DriveProposalPayload.h"
#include "core/Chat/Payloads/LinearIssueProposalPayload.h"

#include <QString>

#include <optional>

namespace quillstead {

namespace DriveCardRules {

struct Vocabulary
{
    QString label;   // "Save", "Replace"…; "Drive" without a payload
    QString icon;    // a symbol name
    QString verb;    // "save", "replace"…
    QString working; // "saving…"
    QString done;    // the applied status word
    QString receipt; // the applied row
};

Vocabulary vocabulary(DriveProposalPayload::Action action);
QString statusText(const std::optional<DriveProposalPayload> &payload);
// 1024-based: "1023 B", "1.0 KB", "1.0 MB".
QString humanSize(qint64 bytes);

} // namespace DriveCardRules

namespace LinearCardRules {

QString statusText(const std::optional<LinearIssueProposalPayload> &payload);

} // namespace LinearCardRules

} // namespace quillstead
