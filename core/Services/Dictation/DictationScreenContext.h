#pragma once

// The rules that turn what the screen context reader collects from the focused window into the
// three texts of a dictation clean-up request (window title, screen text, recipient hint), and the
// applications that are never read. Counts are characters (grapheme clusters) unless said otherwise.
// Pure; any thread.

#include <QString>
#include <QStringList>

#include <optional>

namespace quillstead::DictationScreenContext {

inline constexpr qsizetype maxChars = 2500;
inline constexpr qsizetype maxWindowTitleChars = 160;
inline constexpr qsizetype maxRecipientHintChars = 80;
inline constexpr qsizetype ocrThresholdChars = 200;

// True for no identity, our own, or a password store (DictationAppTables::denylisted).
bool isDenylisted(const std::optional<QString> &appId, const std::optional<QString> &ownAppId);

// Runs of whitespace, newlines and control characters become one space; the ends are trimmed.
QString normalizeLine(const QString &text);

// Code points that are not whitespace or newlines.
qsizetype usefulCharCount(const QString &text);

// Distinct normalised lines of at least two characters, minus those inside the focused field's
// text, joined with "\n" within `maxChars`.
QString assemble(const QStringList &lines, const std::optional<QString> &excluding, qsizetype maxChars);

std::optional<QString> clampLine(const std::optional<QString> &line, qsizetype max);

std::optional<QString> recipientHintFromWindowTitle(const std::optional<QString> &windowTitle,
                                                    const std::optional<QString> &appId);
std::optional<QString> recipientHintFromToField(const std::optional<QString> &toField,
                                                const std::optional<QString> &appId);

// One piece of a window title without its channel suffix, unread marker and unread count.
QString cleanSegment(const QString &segment);

} // namespace quillstead::DictationScreenContext
