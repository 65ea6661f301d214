// A Microsoft Graph users page: each user mapped to a contact row, and its next link checked against
// the configured host.
#include "tests/fuzz/FuzzInput.h"

#include "core/Services/Contacts/MicrosoftDirectorySync.h"

using namespace quillstead;

// Parses the body as one page, then checks its next link and each user on it independently. A page
// that does not parse, a link that is not followed and a user that maps to no row are all accepted
// answers; the checks apply to what gets through.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body = fuzz::bytes(data, size).toByteArray();
    const std::optional<MicrosoftDirectorySync::Page> page = MicrosoftDirectorySync::parsePage(body);
    if (!page)
        return 0;
    const QUrl base(QStringLiteral("https://graph.microsoft.com"));
    if (const std::optional<QUrl> next = MicrosoftDirectorySync::followableNextLink(page->nextLink, base)) {
        // The default of 443 applies when the link names no port, so an explicit :443 passes and
        // :8443 fails.
        if (next->host().compare(base.host(), Qt::CaseInsensitive) != 0 || next->scheme() != base.scheme()
            || next->port(443) != 443)
            fuzz::fail("a next page off the configured host is followed", next->toString());
    }
    for (const MicrosoftDirectorySync::User &user : page->users) {
        const auto row = MicrosoftDirectorySync::map(user, 1, std::nullopt);
        if (!row)
            continue;
        // A missing user type becomes empty text and does not count as a guest; lowering the case
        // makes "Guest" match too.
        if (user.accountEnabled == false || user.userType.value_or(QString()).toLower() == QLatin1String("guest"))
            fuzz::fail("a disabled user or a guest is stored", user.id);
        if (row->displayName.isEmpty() || row->id != QStringLiteral("microsoft:") + user.id)
            fuzz::fail("a row without a name or with another id", row->id);
        if (row->gmailAddress && row->gmailAddress->trimmed() != *row->gmailAddress)
            fuzz::fail("an untrimmed address", *row->gmailAddress);
    }
    return 0;
}
