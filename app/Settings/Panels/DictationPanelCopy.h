#pragma once

#include <QString>

namespace quillstead::DictationPanelCopy {

inline const QString microphoneTitle = QStringLiteral("MICROPHONE");
inline const QString microphoneDescription = QStringLiteral(
    "The input Ondi listens on when you hold a hotkey. System default follows your desktop's sound settings.");

inline const QString styleTitle = QStringLiteral("STYLE");
inline const QString styleDescription = QStringLiteral(
    "Dictation is written in your own voice for the app and person you're writing to. Turn on Verbatim to insert "
    "your exact words instead — they never leave this computer.");
inline const QString verbatimToggle = QStringLiteral("Verbatim");

inline const QString screenTitle = QStringLiteral("SCREEN CONTEXT");
inline const QString screenDescription = QStringLiteral(
    "Reads the names and conversation visible in the window you're dictating into, so names come out spelled right. "
    "Used only for that one request — never stored. Password managers and password fields are never read.");
inline const QString screenFootnote
    = QStringLiteral("The OCR fallback reads apps whose text isn't exposed to accessibility. It runs on this computer "
                     "and needs a desktop session that lets it read the screen.");
inline const QString screenToggle = QStringLiteral("Use screen for names & context");
inline const QString ocrRowTitle = QStringLiteral("OCR fallback (screen capture)");
inline const QString ocrGranted = QStringLiteral("Granted");
inline const QString ocrUnavailable = QStringLiteral("Not available in this session — accessibility text only");

inline const QString slackTitle = QStringLiteral("SLACK MENTIONS");
inline const QString slackDescription
    = QStringLiteral("When you dictate into Slack, names you say become real @mentions that notify the person.");
inline const QString slackFootnote = QStringLiteral(
    "Matched against your synced Slack workspace directory, on-device. A name two people share is left alone unless "
    "one is clearly who you mean. Saying “at Renko” always tags, even with this off.");
inline const QString slackToggle = QStringLiteral("Turn spoken names into @mentions in Slack");

inline const QString speechTitle = QStringLiteral("SPEECH MODEL");
// The light model's weights are the user's own here (nothing is downloaded), so the description
// says nothing of a download.
inline const QString speechDescription = QStringLiteral(
    "Most accurate is the full on-device model. Fastest is a smaller one that keeps dictation quick on older or "
    "slower computers, with slightly more mistakes on names and jargon. Both transcribe on this computer — your "
    "audio never leaves it.");
inline const QString speechPicker = QStringLiteral("Speech model");

inline const QString vocabularyTitle = QStringLiteral("VOCABULARY");
inline const QString vocabularyDescription
    = QStringLiteral("Terms you often dictate — jargon, product names, acronyms. Recognition and cleanup bias toward "
                     "these so they come out spelled your way.");

// "Up to 100 terms, 40 characters each. Synced across your computers."
QString vocabularyFootnote();

// Explains what the automatic choice does here; it does not depend on the model chosen.
QString speechModelFootnote(bool acceleratorAvailable, bool slowHardwareDowngraded);

} // namespace quillstead::DictationPanelCopy
