#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

namespace quillstead::devbackend {

class DevBackend;

// Dictation below the chat base: POST "/chat/dictation" (the clean-up of a transcript, or in the revise
// mode the rewrite of the last insertion) and POST "/chat/dictation/correction" (a user's correction).
// Every body is recorded on arrival; a request without a bearer token answers 401. The clean-up answers
// {"text": <transcript>, "app_kind": "unknown"}, the revision {"text": dictationRewrite(previous_text),
// "app_kind": "unknown"}; the correction answers 200 {"ok": true}. Cues play first, one per request.
enum class DictationCue {
    serverError,    // 500
    unauthorized,   // 401 even with a token
    noText,         // 200 {"app_kind": "chat"}
    unknownAppKind, // 200 with "app_kind": "spreadsheet"
    fillerOnly,     // 200 {"text": "um", "app_kind": "chat", "filler_only": true}
    held,           // waits until releaseDictation(), then answers as usual
};

void registerDictationRoutes(DevBackend &backend);
void cueDictationAnswer(DevBackend &backend, DictationCue cue);
// Every clean-up from now on ends its text with `ending`, as a clean-up that adds a sign-off would: how a
// journey dictates characters that no spoken word gives (ones a keyboard layout lacks).
void endDictationsWith(DevBackend &backend, const QString &ending);
// The next correction answers 500.
void failNextDictationCorrection(DevBackend &backend);
// Lets every held clean-up answer; a stopping backend must be released first.
void releaseDictation(DevBackend &backend);
QList<QJsonObject> dictationBodies(const DevBackend &backend);
QList<QJsonObject> dictationCorrectionBodies(const DevBackend &backend);
// The Authorization header of each clean-up request, in order.
QList<QString> dictationTokens(const DevBackend &backend);

// The stand-in's fixed rewrite of a previous insertion.
QString dictationRewrite(const QString &previousText);

} // namespace quillstead::devbackend
