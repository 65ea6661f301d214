#pragma once

#include "core/Services/Account/ModelRosterEntry.h"
#include "core/Services/Async/OwnerLifetime.h"
#include "core/Services/Http/BackendCall.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <optional>

namespace quillstead {

// The models the settings offer: GET "/v1/models/roster" on the main API with the access token,
// answering {"models": [entry...]}. Reads the main API's base at each call.
class ModelRosterClient
{
public:
    static const QString path;

    // In the order the server gives. Throws BackendError: notConfigured, notSignedIn, http for a
    // status outside 2xx, transport, decode for an answer that does not read.
    QCoro::Task<QList<ModelRosterEntry>> fetch();

    // The answer's models; a missing or null list is empty. Any entry that does not read whole fails
    // the answer (the reason in `error`).
    static std::optional<QList<ModelRosterEntry>> decodeAnswer(const QByteArray &json, QString *error = nullptr);

private:
    OwnerLifetime m_lifetime;
};

} // namespace quillstead
