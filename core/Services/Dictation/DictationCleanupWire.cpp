/*
 * Translates between dictation cleanup and its JSON wire form. On the way out, requestBody()
 * builds the request object, shortening screen-derived texts and leaving out optional context that
 * is empty. On the way back, outcome() decodes the body strictly and converts it into a result, or
 * reports the cleanup as unavailable when decoding fails. The functions keep no state.
 */
#include "core/Services/Dictation/DictationCleanupWire.h"

#include "core/Services/Coding/Graphemes.h"
#include "core/Services/Dictation/DictationScreenContext.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>

#include <utility>

namespace quillstead::DictationCleanupWire {

std::optional<Response> decodeResponse(const QByteArray &body)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue text = object.value(u"text");
    // The text is the one required field; an empty string is accepted, a missing or non-string
    // value is not.
    if (!text.isString())
        return std::nullopt;
    Response response;
    response.text = text.toString();
    const QJsonValue appKind = object.value(u"app_kind");
    // Absent and null both leave the field unset, but another type, such as the number 5, rejects
    // the whole response. The word itself is not checked here; result() parses it, so an
    // unfamiliar kind does not fail decoding.
    if (appKind.isString())
        response.appKind = appKind.toString();
    else if (!appKind.isUndefined() && !appKind.isNull())
        return std::nullopt;
    const QJsonValue fillerOnly = object.value(u"filler_only");
    if (fillerOnly.isBool())
        response.fillerOnly = fillerOnly.toBool();
    else if (!fillerOnly.isUndefined() && !fillerOnly.isNull())
        return std::nullopt;
    return response;
}

DictationCleanupResult result(const Response &response)
{
    DictationCleanupResult out;
    out.text = response.text;
    out.appKind = DictationAppKinds::parse(response.appKind);
    // A response that says nothing about filler counts as not filler-only.
    out.fillerOnly = response.fillerOnly.value_or(false);
    return out;
}

DictationCleanupOutcome outcome(const QByteArray &body)
{
    const std::optional<Response> response = decodeResponse(body);
    if (!response)
        return DictationCleanupOutcome::unavailable();
    return DictationCleanupOutcome::cleanedWith(result(*response));
}

QJsonObject requestBody(const Request &request)
{
    QJsonObject body;
    // Unset and empty values are treated alike: the key is left out instead of being sent as "".
    const auto putNonEmpty = [&body](const char *key, const std::optional<QString> &value) {
        if (value && !value->isEmpty())
            body.insert(QLatin1String(key), *value);
    };
    // Sent unconditionally, even when empty, unlike the context fields.
    body.insert(QStringLiteral("transcript"), request.transcript);
    putNonEmpty("app_context", request.appContext);
    putNonEmpty("app_bundle_id", request.appBundleId);
    putNonEmpty(
        "window_title",
        DictationScreenContext::clampLine(request.screen.windowTitle, DictationScreenContext::maxWindowTitleChars));
    // Cut by graphemes and not passed through clampLine, unlike the title and recipient hint.
    if (request.screen.screenContext && !request.screen.screenContext->isEmpty())
        body.insert(QStringLiteral("screen_context"),
                    Graphemes::left(*request.screen.screenContext, DictationScreenContext::maxChars));
    putNonEmpty(
        "recipient_hint",
        DictationScreenContext::clampLine(request.screen.recipientHint, DictationScreenContext::maxRecipientHintChars));
    putNonEmpty("context_before", request.contextBefore);
    putNonEmpty("context_after", request.contextAfter);
    // Other modes send no mode key at all, and a previous text set on such a request is ignored.
    if (request.mode == DictationCleanupMode::revise) {
        body.insert(QStringLiteral("mode"), QStringLiteral("revise"));
        // Bypasses putNonEmpty, so an empty previous text is still sent and stays distinct from an
        // unset one.
        if (request.previousText)
            body.insert(QStringLiteral("previous_text"), *request.previousText);
    }
    return body;
}

} // namespace quillstead::DictationCleanupWire
