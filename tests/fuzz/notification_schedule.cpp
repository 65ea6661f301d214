// The local notification centre's schedule file, whole or damaged: every entry it keeps survives a write
// and a read.
#include "tests/fuzz/FuzzInput.h"

#include "core/Actions/Appliers/NotificationSchedule.h"

#include <QSet>

using namespace quillstead;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzz::bytes(data, size).toByteArray();
    // What is read of a damaged file is kept and written again: it must read back as itself.
    const QList<ScheduledNotification> readable = NotificationScheduleCoding::readableEntries(bytes);
    if (NotificationScheduleCoding::decode(NotificationScheduleCoding::encode(readable)) != readable)
        fuzz::fail("what was read of a damaged schedule changed on a write and a read");
    const std::optional<QList<ScheduledNotification>> entries = NotificationScheduleCoding::decode(bytes);
    if (!entries)
        return 0;
    QSet<QString> identifiers;
    for (const ScheduledNotification &entry : *entries) {
        if (entry.request.identifier.isEmpty())
            fuzz::fail("an entry without an identifier");
        if (identifiers.contains(entry.request.identifier))
            fuzz::fail("two entries of one identifier", entry.request.identifier);
        identifiers.insert(entry.request.identifier);
        if (!NotificationSchedulePolicy::dueAt(entry, QTimeZone::utc())
            && std::holds_alternative<QDateTime>(entry.request.trigger))
            fuzz::fail("a one-off that is never due", entry.request.identifier);
    }
    const std::optional<QList<ScheduledNotification>> again
        = NotificationScheduleCoding::decode(NotificationScheduleCoding::encode(*entries));
    if (!again || *again != *entries)
        fuzz::fail("the schedule changed on a write and a read");
    return 0;
}
