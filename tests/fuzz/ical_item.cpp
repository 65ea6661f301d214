// The iCalendar text of an event or a reminder built from texts the assistant wrote: whatever they
// hold, the file reads back as one item with only its own properties and no control characters.
#include "tests/fuzz/FuzzInput.h"

#include "modules/calendar/LibicalWriter.h"

using namespace quillstead;

namespace {

// Lets a unique_ptr release the parsed calendar through libical. Up to three pieces become title,
// notes and location, from which an event and a reminder are written at a fixed time. Each
// document goes through the same check, first as raw bytes and lines, then as a parsed tree whose
// property count must equal the number worked out from the inputs. A text that broke out of its
// value would show as an extra component or property.
struct ComponentFree
{
    void operator()(icalcomponent *component) const { icalcomponent_free(component); }
};

// Reads bytes as unsigned so that UTF-8 bytes from 0x80 up do not turn negative and look like
// controls. Tab and newline are allowed, and a null text passes.
bool clean(const char *text)
{
    for (const unsigned char *at = reinterpret_cast<const unsigned char *>(text); at && *at; ++at) {
        if ((*at < 0x20 && *at != '\t' && *at != '\n') || *at == 0x7f)
            return false;
    }
    return true;
}

void check(const QByteArray &document, icalcomponent_kind kind, int properties, const QString &input)
{
    // Decoding replaces malformed bytes with U+FFFD, so encoding again would give other bytes.
    if (QString::fromUtf8(document).toUtf8() != document)
        fuzz::fail("the file is not UTF-8", input);
    for (const QByteArray &line : document.split('\n')) {
        if (!line.isEmpty() && !line.endsWith('\r'))
            fuzz::fail("a line break without its carriage return", input);
        // Splitting at the newline leaves the carriage return on the line, so 76 bytes here are 75
        // octets of content.
        if (line.size() > 76)
            fuzz::fail("a line longer than 75 octets", input);
    }
    std::unique_ptr<icalcomponent, ComponentFree> calendar(icalparser_parse_string(document.constData()));
    if (!calendar || icalcomponent_count_components(calendar.get(), ICAL_ANY_COMPONENT) != 1)
        fuzz::fail("the file does not hold exactly one item", input);
    // The item belongs to the calendar and is released with it, so it must not be freed on its
    // own.
    icalcomponent *item = icalcomponent_get_first_component(calendar.get(), kind);
    if (!item)
        fuzz::fail("the item is of another kind", input);
    if (icalcomponent_count_properties(item, ICAL_ANY_PROPERTY) != properties)
        fuzz::fail("the item gained or lost a property",
                   input + QStringLiteral("\n---\n") + QString::fromUtf8(document));
    for (icalproperty *property = icalcomponent_get_first_property(item, ICAL_ANY_PROPERTY); property;
         property = icalcomponent_get_next_property(item, ICAL_ANY_PROPERTY)) {
        if (!clean(icalproperty_get_value_as_string(property)))
            fuzz::fail("a control character in a value", input);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArrayView> parts = fuzz::pieces(data, size);
    const auto part
        = [&](qsizetype index) { return index < parts.size() ? QString::fromUtf8(parts[index]) : QString(); };
    const QString title = part(0);
    // Absent and empty are kept apart: a missing piece gives no notes, an empty one gives empty
    // notes, and neither may add a property.
    const std::optional<QString> notes = parts.size() > 1 ? std::optional<QString>(part(1)) : std::nullopt;
    const std::optional<QString> location = parts.size() > 2 ? std::optional<QString>(part(2)) : std::nullopt;
    const QString input = QStringList{title, notes.value_or(QString()), location.value_or(QString())}.join(u'|');
    const QDateTime at(QDate(2026, 5, 20), QTime(21, 0), Qt::UTC);

    // UID, DTSTAMP and SUMMARY always; DESCRIPTION and LOCATION when given.
    const int common = 3 + (notes && !notes->isEmpty() ? 1 : 0);
    // With notes and a location, both filled, common is 4 and the event must hold 4 + 2 + 1 = 7
    // properties. The reminder below takes no location and must hold 4 + 1 = 5.
    check(LibicalWriter::eventDocument(QStringLiteral("U"), {title, at, at.addSecs(3600), notes, location}, at),
          ICAL_VEVENT_COMPONENT, common + 2 + (location && !location->isEmpty() ? 1 : 0), input);
    check(LibicalWriter::reminderDocument(QStringLiteral("U"), {title, notes, DueComponents{2026, 5, 20, 14, 0}}, at),
          ICAL_VTODO_COMPONENT, common + 1, input);
    return 0;
}
