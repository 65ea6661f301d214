// The integrations API's status answer for a provider, read as each built-in provider.
#include "tests/fuzz/FuzzInput.h"

#include "core/Actions/Integrations/IntegrationsClient.h"

using namespace quillstead;

// Reads the same body once for each provider, since the provider is an input to the parsing, and
// checks how the fields of each status fit together. A body that gives no status is accepted.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body = fuzz::bytes(data, size).toByteArray();
    for (const IntegrationsClient::Provider provider : IntegrationsClient::allCases()) {
        const std::optional<IntegrationsClient::Status> status = IntegrationsClient::statusFromAnswer(provider, body);
        if (!status)
            continue;
        for (const IntegrationsStatusParsing::AccountStatus &account : status->accounts) {
            if (account.status != QLatin1String("active"))
                fuzz::fail("an account that is not active was kept", account.status);
            if (status->accountsListed && account.accountKey.isEmpty())
                fuzz::fail("a listed account without a key was kept");
            // A missing label is allowed; an empty one has to be left out instead.
            if (account.label && account.label->isEmpty())
                fuzz::fail("an empty label");
        }
        // Without an account list there can be at most one account and no primary key to choose
        // among several.
        if (!status->accountsListed && (status->primaryAccount || status->accounts.size() > 1))
            fuzz::fail("the older answer names a primary key or several accounts");
        if (status->accounts.isEmpty() && (status->displayLabel || !status->scopes.isEmpty()))
            fuzz::fail("a label or scopes without an account");
    }
    return 0;
}
