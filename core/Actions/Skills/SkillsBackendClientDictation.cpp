// The dictation calls of the skills client: the clean-up of a transcript and the report of a user's
// correction. Neither ever fails to its caller: dictation keeps working without the backend.
#include "core/Actions/Skills/SkillsBackendClient.h"

#include "core/Services/Diagnostics/Logger.h"

#include <exception>

namespace quillstead {

namespace {
const BackendPath dictationPath("/chat/dictation");
const BackendPath correctionPath("/chat/dictation/correction");
} // namespace

QCoro::Task<DictationCleanupOutcome> SkillsBackendClient::cleanDictationOutcome(DictationCleanupWire::Request request,
                                                                                CancellationToken cancellation)
{
    if (!isConfigured())
        co_return DictationCleanupOutcome::unavailable();
    const QJsonObject body = DictationCleanupWire::requestBody(request);
    QByteArray answer;
    try {
        answer = co_await send(dictationPath, QByteArrayLiteral("POST"), body, std::move(cancellation));
    } catch (const std::exception &) {
        co_return DictationCleanupOutcome::unavailable();
    }
    co_return DictationCleanupWire::outcome(answer);
}

QCoro::Task<void> SkillsBackendClient::postDictationCorrection(QJsonObject body)
{
    bool failed = !isConfigured();
    if (!failed) {
        try {
            co_await send(correctionPath, QByteArrayLiteral("POST"), body);
        } catch (const std::exception &) {
            failed = true;
        }
    }
    if (failed)
        qCInfo(Log::skillsClient, "dictation correction post failed (ignored)");
}

} // namespace quillstead
