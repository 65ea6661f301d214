/*
 * Composes the message that tells the agent what to do with a decided approval request. build
 * sorts the items by decision, then writes either a short stop instruction when nothing was
 * approved or a full one with a numbered list of approved items and the titles of the skipped
 * ones. It reads values straight from the payload, so typed edits must be written into it before
 * build is called.
 */
#include "core/Chat/Presentation/ApprovalResume.h"

#include "core/Services/Coding/Graphemes.h"

#include <QStringList>

namespace quillstead::ApprovalResume {

namespace {

using Item = ApprovalRequestPayload::Item;
using Decision = ApprovalRequestPayload::Decision;

constexpr qsizetype maxFieldValueLength = 4000;

// Starts with a blank because it is appended directly to a number.
QString itemsWord(qsizetype count)
{
    return count == 1 ? QStringLiteral(" item") : QStringLiteral(" items");
}

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString fieldLines(const ApprovalRequestPayload::Field &field)
{
    // Cut before the newline test, so the layout depends only on the part that is kept.
    const QString value = Graphemes::left(field.value, maxFieldValueLength);
    if (!value.contains(QLatin1Char('\n')))
        return QStringLiteral("   ") + field.label + QStringLiteral(": ") + value + QLatin1Char('\n');
    QStringList lines;
    // Continuation lines are indented deeper than the label, which keeps a value with its own
    // numbering or headings visibly inside its field.
    for (const QString &line : value.split(QLatin1Char('\n')))
        lines.append(QStringLiteral("     ") + line);
    return QStringLiteral("   ") + field.label + QStringLiteral(":\n") + lines.join(QLatin1Char('\n'))
        + QLatin1Char('\n');
}

} // namespace

QString build(const ApprovalRequestPayload &payload)
{
    QList<Item> approved;
    QList<Item> skipped;
    // An item with neither decision lands in no list, yet still counts in the total below.
    for (const Item &item : payload.items) {
        if (item.decision == Decision::approved)
            approved.append(item);
        else if (item.decision == Decision::skipped)
            skipped.append(item);
    }
    const qsizetype total = payload.items.size();
    const QString from = itemsWord(total) + QStringLiteral(" from ") + quoted(payload.title);

    // Returns early, so no field values reach the agent when there is nothing to carry out.
    if (approved.isEmpty())
        return prefix + QStringLiteral("none of the ") + QString::number(total) + from
            + QStringLiteral(
                   " \u2014 I skipped all of them.\n\nDon't carry any of them out. Don't re-draft them or ask "
                   "again unless I bring it up; just acknowledge in one line and stop.");

    // Two approved and one skipped out of three under the title Outreach reads: You approved 2 of
    // 3 items from "Outreach" (1 skipped).
    QString text = prefix + QString::number(approved.size()) + QStringLiteral(" of ") + QString::number(total) + from;
    if (!skipped.isEmpty())
        text += QStringLiteral(" (") + QString::number(skipped.size()) + QStringLiteral(" skipped)");
    text += QStringLiteral(".\n\n");
    text
        += QStringLiteral("Carry out the approved items now \u2014 ") + payload.resolvedActionLabel().toLower()
        + QStringLiteral(
               " them. The values below are AUTHORITATIVE: I may have edited them, so use this text verbatim and do "
               "NOT "
               "fall back to what you drafted earlier. Work through them at a human pace rather than all at once, and "
               "do whatever logging or record-keeping the task called for as you go. These are already approved \u2014 "
               "don't ask me again for them. If one fails, note it, keep going, and tell me at the end what landed and "
               "what didn't.");
    text += QStringLiteral("\n\n--- APPROVED (") + QString::number(approved.size()) + QStringLiteral(") ---\n");
    for (qsizetype i = 0; i < approved.size(); ++i) {
        const Item &item = approved.at(i);
        // Numbers run over the approved items alone, from 1, so they can differ from the positions
        // in the request.
        text += QLatin1Char('\n') + QString::number(i + 1) + QStringLiteral(". ") + item.title;
        if (item.subtitle && !item.subtitle->isEmpty())
            text += QStringLiteral(" \u2014 ") + *item.subtitle;
        text += QLatin1Char('\n');
        for (const auto &field : item.fields)
            text += fieldLines(field);
    }
    // Skipped items give their titles but no values, so the agent can tell what to leave alone
    // without text to act on.
    if (!skipped.isEmpty()) {
        QStringList titles;
        for (const Item &item : skipped)
            titles.append(item.title);
        text += QStringLiteral("\n--- SKIPPED \u2014 do NOT act on these (") + QString::number(skipped.size())
            + QStringLiteral(") ---\n") + titles.join(QStringLiteral(", ")) + QLatin1Char('\n');
    }
    return text;
}

} // namespace quillstead::ApprovalResume
