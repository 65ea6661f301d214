#pragma once

// What the user changed by hand in a dictation typed into another application: the application
// kinds and edit sizes, the detector that compares the field right after the insertion with a later
// reading, the rule that settles the answer when watching ends, the locator of the inserted text and
// the report's body. Positions and lengths count UTF-16 units, the unit of the insertion's caret.
// Pure; any thread.

#include "core/Services/Coding/WireEnum.h"

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace quillstead {

// Named by the backend's clean-up answer; never derived from the application here.
enum class DictationAppKind { imessage, chat, email, document, code, browserOther, unknown };

template <>
struct WireEnumTraits<DictationAppKind>
{
    static constexpr std::string_view typeName = "DictationAppKind";
    static constexpr std::array cases{std::pair{DictationAppKind::imessage, std::string_view("imessage")},
                                      std::pair{DictationAppKind::chat, std::string_view("chat")},
                                      std::pair{DictationAppKind::email, std::string_view("email")},
                                      std::pair{DictationAppKind::document, std::string_view("document")},
                                      std::pair{DictationAppKind::code, std::string_view("code")},
                                      std::pair{DictationAppKind::browserOther, std::string_view("browser_other")},
                                      std::pair{DictationAppKind::unknown, std::string_view("unknown")}};
    static constexpr bool jsonCodable = false;
};

namespace DictationAppKinds {
// `unknown` for no text or a text that is no raw value.
DictationAppKind parse(const std::optional<QString> &text);
} // namespace DictationAppKinds

enum class DictationEditSize { small, medium, large };

template <>
struct WireEnumTraits<DictationEditSize>
{
    static constexpr std::string_view typeName = "DictationEditSize";
    static constexpr std::array cases{std::pair{DictationEditSize::small, std::string_view("small")},
                                      std::pair{DictationEditSize::medium, std::string_view("medium")},
                                      std::pair{DictationEditSize::large, std::string_view("large")}};
    static constexpr bool jsonCodable = false;
};

struct DictationCorrection
{
    // The changed region right after the insertion: always the whole inserted span, widened to
    // take in edits that touch or overlap it.
    QString original;
    QString corrected;
    DictationEditSize editSize = DictationEditSize::small;

    friend bool operator==(const DictationCorrection &, const DictationCorrection &) = default;
};

namespace DictationCorrectionDetector {

inline constexpr qsizetype maxTextUTF16 = 4000;

std::optional<DictationCorrection> detect(const QString &before, qsizetype insertStart, qsizetype insertLen,
                                          const QString &after);

// `final` absent: no reading was had at the end of the watch.
std::optional<DictationCorrection> resolve(const QString &before, qsizetype insertStart, qsizetype insertLen,
                                           const std::optional<QString> &final,
                                           const std::optional<DictationCorrection> &lastGood);

std::optional<qsizetype> locateInsertStart(const QString &fieldValue, const QString &inserted,
                                           std::optional<qsizetype> caretUTF16);

// Whole-word Levenshtein distance over whitespace-separated words; two rows only.
qsizetype wordDistance(const QString &a, const QString &b);

} // namespace DictationCorrectionDetector

namespace DictationCorrectionWire {

// The body of the correction report; "recipient_hint" only when given and not empty.
QJsonObject requestBody(const QString &rawTranscript, const DictationCorrection &correction,
                        DictationAppKind appKind, const std::optional<QString> &recipientHint);

// Properties of the "dictation_corrected" analytics event.
QVariantMap analyticsProperties(DictationAppKind appKind, DictationEditSize editSize, bool wasRevise);

} // namespace DictationCorrectionWire

} // namespace quillstead
