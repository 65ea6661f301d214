// The integrations API's provider token mint answer, read as Google's and as Microsoft's.
#include "tests/fuzz/FuzzInput.h"

#include "core/Actions/Appliers/TokenMintExchange.h"

using namespace quillstead;

// Decodes one body once for each provider against a fixed time, so the expiry can be checked to
// the second. A refusal for one provider moves on to the other.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body = fuzz::bytes(data, size).toByteArray();
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    for (const TokenProvider provider : {TokenProvider::google, TokenProvider::microsoft}) {
        const std::optional<MintedCredential> minted = TokenMintExchange::decode(provider, body, now);
        if (!minted)
            continue;
        const qint64 reused = now.secsTo(minted->expiresAt);
        // The latest expiry allowed is 1700003000, 3000 s after `now`; a credential expiring at
        // `now` gives 0 and fails.
        if (reused < 1 || reused > 3000)
            fuzz::fail("a token reused for less than a second or more than 3000 s", QString::number(reused));
        if (minted->accountType.isEmpty() && !body.contains("account_type"))
            fuzz::fail("no account type without one stated");
    }
    return 0;
}
