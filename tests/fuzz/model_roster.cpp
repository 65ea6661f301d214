// The model roster's answer: it reads whole or fails with its reason, and every entry it reads
// reads the same again once written back.
#include "tests/fuzz/FuzzInput.h"

#include "core/Services/Account/ModelRosterClient.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

using namespace quillstead;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body = fuzz::bytes(data, size).toByteArray();
    QString error;
    const std::optional<QList<ModelRosterEntry>> models = ModelRosterClient::decodeAnswer(body, &error);
    if (!models) {
        if (error.isEmpty())
            fuzz::fail("a refused answer without its reason");
        return 0;
    }
    for (const ModelRosterEntry &entry : *models) {
        // A number too large for a double reads as infinite and cannot be written back.
        if (!std::isfinite(entry.ratesUsdPerMTok.input) || !std::isfinite(entry.ratesUsdPerMTok.output))
            continue;
        // Nor can a lone surrogate from a "\ud800" escape.
        if (!entry.id.isValidUtf16() || !entry.displayName.isValidUtf16() || !entry.description.isValidUtf16())
            continue;
        const QJsonObject written{{QStringLiteral("id"), entry.id},
                                  {QStringLiteral("displayName"), entry.displayName},
                                  {QStringLiteral("description"), entry.description},
                                  {QStringLiteral("sortOrder"), entry.sortOrder},
                                  {QStringLiteral("ratesUsdPerMTok"),
                                   QJsonObject{{QStringLiteral("input"), entry.ratesUsdPerMTok.input},
                                               {QStringLiteral("output"), entry.ratesUsdPerMTok.output}}}};
        const std::optional<ModelRosterEntry> again
            = ModelRosterEntry::decode(QJsonDocument(written).toJson(QJsonDocument::Compact));
        if (!again || again->id != entry.id || again->displayName != entry.displayName
            || again->description != entry.description)
            fuzz::fail("an entry reads differently once written back", entry.id);
    }
    return 0;
}
