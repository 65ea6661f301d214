#pragma once

#include "core/Services/Dictation/DictationCorrection.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace quillstead {

// What the screen context reader saw of the focused window while the user dictated.
struct DictationScreenPayload
{
    std::optional<QString> windowTitle;
    std::optional<QString> screenContext; // selected visible lines
    std::optional<QString> recipientHint; // whom the window shows the user writing to

    bool operator==(const DictationScreenPayload &) const = default;
};

// A new dictation, or the rewrite of the last insertion by a spoken instruction.
enum class DictationCleanupMode { clean, revise };

// The backend's answer as the caller uses it.
struct DictationCleanupResult
{
    QString text;
    DictationAppKind appKind = DictationAppKind::unknown;
    bool fillerOnly = false;

    bool operator==(const DictationCleanupResult &) const = default;
};

// cleaned with a result, or unavailable: the call failed, was refused, timed out or its body did not
// decode. Dictation then types the words as transcribed.
struct DictationCleanupOutcome
{
    std::optional<DictationCleanupResult> cleaned;

    static DictationCleanupOutcome unavailable() { return {}; }
    static DictationCleanupOutcome cleanedWith(DictationCleanupResult result) { return {std::move(result)}; }
    bool isCleaned() const { return cleaned.has_value(); }
    bool operator==(const DictationCleanupOutcome &) const = default;
};

// The values of the clean-up call (POST chat/dictation): its request body and its answer.
namespace DictationCleanupWire {

// How long the coordinator waits for the call before typing the words as transcribed.
inline constexpr int dictationTimeLimitMs = 12000;
inline constexpr int revisionTimeLimitMs = 15000;

// The decoded answer. Strict: "text" must be a string, "app_kind" a string and "filler_only" a Boolean
// when present (null counts as absent); any other type, a missing "text" or a body that is not a JSON
// object decodes to nothing. Other keys are ignored.
struct Response
{
    QString text;
    std::optional<QString> appKind;
    std::optional<bool> fillerOnly;
};
std::optional<Response> decodeResponse(const QByteArray &body);
// "app_kind" read as a raw value (unknown when absent or not one); "filler_only" false when absent.
DictationCleanupResult result(const Response &response);
// cleaned with the result of a body that decodes, unavailable otherwise.
DictationCleanupOutcome outcome(const QByteArray &body);

struct Request
{
    QString transcript;                 // for revise: the spoken instruction
    std::optional<QString> appContext;  // the front application's name
    std::optional<QString> appBundleId; // its identifier (the X11 class on Linux)
    DictationScreenPayload screen;
    std::optional<QString> contextBefore; // the focused field's text before the caret
    std::optional<QString> contextAfter;
    DictationCleanupMode mode = DictationCleanupMode::clean;
    std::optional<QString> previousText; // the insertion a revision rewrites
};
// Each key only under its condition: empty texts are left out; the window title and recipient hint are
// cleaned and bounded (160 and 80 characters) and left out when nothing remains; the screen text is cut to
// its first 2500 characters, untrimmed; "mode" and "previous_text" only for a revision, where an empty
// previous text is sent as it is. Character counts are user-perceived characters.
QJsonObject requestBody(const Request &request);

} // namespace DictationCleanupWire

} // namespace quillstead
