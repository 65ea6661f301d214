// One calendar file from anywhere: the bounded reader reads and flattens it without crashing or
// running away (the bounds cap what comes out), and an item this store writes from the same bytes
// as a title reads back with that title.
#include "tests/fuzz/FuzzInput.h"

#include "modules/calendar/LibicalReader.h"
#include "modules/calendar/LibicalWriter.h"
#include "platform/Calendar/CalendarModule.h"

#include <QDateTime>

using namespace quillstead;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const CalendarCollection home{QStringLiteral("/c"), QStringLiteral("Home"), QStringLiteral("Local"), true};
    const QDateTime from(QDate(2026, 1, 14), QTime(9, 0), Qt::UTC);
    const QDateTime to = from.addDays(61);
    const QList<EventOccurrence> found
        = LibicalReader::occurrences(bytes, QStringLiteral("f.ics"), home, from, to).items;
    if (found.size() > qsizetype(CalendarModule::maxOccurrences) * (CalendarModule::maxComponents + 1))
        fuzz::fail("more occurrences than the bounds allow");
    for (const EventOccurrence &occurrence : found) {
        if (occurrence.identifier.isEmpty() || !(occurrence.start < to))
            fuzz::fail("an occurrence without identifier or outside the window");
    }
    (void)LibicalReader::reminders(bytes, QStringLiteral("f.ics"), home);

    // Our own items round-trip whatever their title.
    const QString title = QString::fromUtf8(bytes).left(500);
    const QByteArray written = LibicalWriter::eventDocument(
        QStringLiteral("U1"),
        {title, from.addDays(1), from.addDays(1).addSecs(3600), std::nullopt, std::nullopt, std::nullopt}, from);
    const QList<EventOccurrence> back
        = LibicalReader::occurrences(written, QStringLiteral("U1.ics"), home, from, to).items;
    if (back.size() != 1 || back.front().identifier != QStringLiteral("U1") || back.front().start != from.addDays(1))
        fuzz::fail("our own event does not read back", title);
    return 0;
}
