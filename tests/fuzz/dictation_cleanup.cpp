// The dictation clean-up call's values: any answer body either decodes to a result whose text is the
// answer's "text" or is unavailable; any texts make a request body whose screen texts stay within
// their bounds (title 160, recipient 80, screen 2500 characters) and whose keys follow the mode.
#include "tests/fuzz/FuzzInput.h"

#include "core/Services/Coding/Graphemes.h"
#include "core/Services/Dictation/DictationCleanupWire.h"

#include <QJsonDocument>

using namespace quillstead;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body = fuzz::bytes(data, size).toByteArray();
    const DictationCleanupOutcome outcome = DictationCleanupWire::outcome(body);
    if (outcome.isCleaned()) {
        const QJsonObject object = QJsonDocument::fromJson(body).object();
        if (object.value(u"text").toString() != outcome.cleaned->text)
            fuzz::fail("a cleaned text that is not the answer's text");
        if (outcome.cleaned->fillerOnly && object.value(u"filler_only") != QJsonValue(true))
            fuzz::fail("filler only without the flag");
    }

    // The same bytes cut into the request's texts.
    const QList<QByteArrayView> pieces = fuzz::pieces(data, size);
    const auto text = [&pieces](int i) -> std::optional<QString> {
        if (i >= pieces.size())
            return std::nullopt;
        return QString::fromUtf8(pieces[i]);
    };
    DictationCleanupWire::Request request;
    request.transcript = text(0).value_or(QString());
    request.appContext = text(1);
    request.screen = {text(2), text(3), text(4)};
    request.contextBefore = text(5);
    request.mode = size % 2 ? DictationCleanupMode::revise : DictationCleanupMode::clean;
    request.previousText = text(6);
    const QJsonObject sent = DictationCleanupWire::requestBody(request);
    if (Graphemes::count(sent.value(u"window_title").toString()) > 160)
        fuzz::fail("a window title past 160 characters");
    if (Graphemes::count(sent.value(u"recipient_hint").toString()) > 80)
        fuzz::fail("a recipient hint past 80 characters");
    if (Graphemes::count(sent.value(u"screen_context").toString()) > 2500)
        fuzz::fail("a screen text past 2500 characters");
    if (sent.contains(u"window_title") && sent.value(u"window_title").toString().isEmpty())
        fuzz::fail("an empty window title sent");
    if (request.mode == DictationCleanupMode::clean && (sent.contains(u"mode") || sent.contains(u"previous_text")))
        fuzz::fail("a clean-up with revision keys");
    return 0;
}
