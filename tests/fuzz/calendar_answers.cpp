// The calendar providers' answers to a new event: the Meet link of a Google Calendar event and the
// Teams link of a Graph event; and the event times, which the tag check and the Graph conversion
// must read alike.
#include "tests/fuzz/FuzzInput.h"

#include "core/Actions/Appliers/ProposalAppliers.h"
#include "core/Actions/Plugins/CalendarTime.h"

#include <QJsonDocument>

using namespace quillstead;

namespace {

QByteArray wrapped(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body = fuzz::bytes(data, size).toByteArray();

    if (const std::optional<QString> link = ProposalAppliers::parseGoogleConferencingUrl(body)) {
        if (link->isEmpty())
            fuzz::fail("an empty Meet link");
        if (ProposalAppliers::parseGoogleConferencingUrl(wrapped({{QStringLiteral("hangoutLink"), *link}})) != link)
            fuzz::fail("a Meet link does not read back from hangoutLink", *link);
    }
    if (const std::optional<QString> link = ProposalAppliers::parseGraphJoinUrl(body)) {
        if (link->isEmpty())
            fuzz::fail("an empty Teams link");
        const QJsonObject meeting{{QStringLiteral("joinUrl"), *link}};
        if (ProposalAppliers::parseGraphJoinUrl(wrapped({{QStringLiteral("onlineMeeting"), meeting}})) != link)
            fuzz::fail("a Teams link does not read back from joinUrl", *link);
    }

    const QString text = QString::fromUtf8(body);
    const std::optional<QString> utc = ProposalAppliers::graphUtcDateTime(text);
    if (CalendarTime::validateIso8601WithOffset(text) && !utc)
        fuzz::fail("a valid event time that Graph cannot be sent", text);
    if (utc) {
        if (utc->size() != 19)
            fuzz::fail("a Graph time that is not yyyy-MM-ddTHH:mm:ss", text + QStringLiteral(" -> ") + *utc);
        if (ProposalAppliers::graphUtcDateTime(*utc + QLatin1Char('Z')) != utc)
            fuzz::fail("a Graph time is not its own UTC instant", text + QStringLiteral(" -> ") + *utc);
    }
    return 0;
}
