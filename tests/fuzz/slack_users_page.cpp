// A Slack users.list page, each member mapped to a contact row; the first line of the input is also
// read as a Retry-After value.
#include "tests/fuzz/FuzzInput.h"

#include "core/Services/Contacts/SlackDirectorySync.h"

using namespace quillstead;

// Checks the wait taken from a 429 answer first, then parses the whole input as a page and maps
// its members to rows. The first line is not cut off before parsing, so it serves both as the
// header value and as part of the page.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body = fuzz::bytes(data, size).toByteArray();
    HttpResponse limited;
    limited.status = 429;
    limited.headers.append({"Retry-After", body.left(body.indexOf('\n'))});
    const auto wait = SlackDirectorySync::retryWait(limited);
    // The bounds hold for any header text, also one that is no number, so a bad value can cause
    // neither a busy loop nor an endless wait.
    if (wait < std::chrono::milliseconds(500) || wait > std::chrono::milliseconds(60500))
        fuzz::fail("a rate-limit wait outside 0.5 to 60.5 s", QString::number(wait.count()));

    const std::optional<SlackDirectorySync::Page> page = SlackDirectorySync::parsePage(body);
    if (!page)
        return 0;
    for (const SlackDirectorySync::Member &member : page->members) {
        // A member may give no row, which is no failure; the checks below bind only the rows that
        // are made.
        const auto row = SlackDirectorySync::makeStored(member, 1, std::nullopt);
        if (!row)
            continue;
        if (member.deleted == true)
            fuzz::fail("a deleted member is stored", member.id);
        const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
        // The empty test comes first because front() and back() need at least one character. Only
        // space and tab count as blank.
        if (row->displayName.isEmpty() || blank(row->displayName.front()) || blank(row->displayName.back()))
            fuzz::fail("an empty or untrimmed display name", row->displayName);
        if (row->category != QLatin1String("bot") && row->category != QLatin1String("work"))
            fuzz::fail("a category other than bot or work");
        // A member "U1" must be stored with the id "slack:U1", so the row leads back to its
        // member.
        if (row->slackUserId != member.id || row->id != QStringLiteral("slack:") + member.id)
            fuzz::fail("a row under another Slack id", row->id);
    }
    return 0;
}
