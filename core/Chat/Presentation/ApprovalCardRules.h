#pragma once

// The words of the batch approval card: its status word, the confirm button's label, the applied
// line, and what a field shows (the user's edit over the stored value) and the one-line preview of
// a closed item.

#include "core/Chat/Payloads/ApprovalRequestPayload.h"

#include <QHash>
#include <QString>

#include <optional>

namespace quillstead::ApprovalCardRules {

// Item id to field label to the typed text.
using Edits = QHash<QString, QHash<QString, QString>>;

// "review" for a single pending item, "A/N approved" while pending, then "handing off", "handed
// off", "failed" or "discarded".
QString statusText(const ApprovalRequestPayload &payload);
// The action label, with the approved count after it when there are several items and any approved.
QString confirmLabel(const ApprovalRequestPayload &payload);
// "A approved", with ", S skipped" when not every item was approved.
QString appliedSummary(const ApprovalRequestPayload &payload);
// The typed text for the item's field when there is one, else the stored value.
QString shownValue(const Edits &edits, const QString &itemId, const ApprovalRequestPayload::Field &field);
// A closed item's one line: a field's label and its shown value.
struct Preview
{
    QString label;
    QString text;
};
// The first field whose shown value is not blank and not the item's subtitle already, trimmed, its
// newlines as blanks, with the field's label (a bare "$120" says nothing of what it is); none when
// no field is left.
std::optional<Preview> previewLine(const Edits &edits, const ApprovalRequestPayload::Item &item);

} // namespace quillstead::ApprovalCardRules
