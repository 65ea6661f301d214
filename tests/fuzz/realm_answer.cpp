// The home realm answer and the e-mail address it is asked for.
#include "tests/fuzz/FuzzInput.h"

#include "core/Services/Account/HomeRealm.h"

#include <QJsonDocument>

using namespace quillstead;

// Reads the same bytes first as the JSON answer that decides the sign-in realm, then as text for
// the address check and the URL builder, whose results are dropped.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body = fuzz::bytes(data, size).toByteArray();
    const QJsonDocument document = QJsonDocument::fromJson(body);
    // Anything but a JSON object becomes nullopt, so the decision is also exercised with no
    // answer.
    const std::optional<RealmResponse> response
        = document.isObject() ? std::optional(RealmResponse::fromJson(document.object())) : std::nullopt;
    const SignInRealm realm = HomeRealm::decide(response);
    if (realm.kind == SignInRealm::Kind::sso && !HomeRealm::isValidIdpName(realm.idpName))
        fuzz::fail("single sign-on through a provider name that is not valid", realm.idpName);

    const QString text = QString::fromUtf8(body);
    (void)HomeRealm::isPlausibleEmail(text);
    (void)HomeRealm::realmURL(QStringLiteral("https://api.example.com"), text);
    return 0;
}
