/*
 * Holds the fixed texts of the dictation panel and builds the two footnotes that depend on values.
 * The constants are objects at namespace scope, set up at program start in an order that is not
 * fixed between source files, so the initialiser of a global elsewhere must not read them.
 */
#include "app/Settings/Panels/DictationPanelCopy.h"

#include "app/Services/Account/DictationVocabulary.h"

namespace quillstead::DictationPanelCopy {

const QString screenFootnote
    = QStringLiteral("The OCR fallback reads apps whose text isn't exposed to accessibility. It runs on this computer "
                     "and needs a desktop session that lets it read the screen.");
const QString slackDescription
    = QStringLiteral("When you dictate into Slack, names you say become real @mentions that notify the person.");
const QString vocabularyDescription
    = QStringLiteral("Terms you often dictate — jargon, product names, acronyms. Recognition and cleanup bias toward "
                     "these so they come out spelled your way.");

const QString microphoneDescription = QStringLiteral(
    "The input Ondi listens on when you hold a hotkey. System default follows your desktop's sound settings.");
// Names the switch by its label, so it has to change together with verbatimToggle.
const QString styleDescription = QStringLiteral(
    "Dictation is written in your own voice for the app and person you're writing to. Turn on Verbatim to insert "
    "your exact words instead — they never leave this computer.");
// Makes definite statements about what is read and kept, so it has to change whenever that
// behaviour does.
const QString screenDescription = QStringLiteral(
    "Reads the names and conversation visible in the window you're dictating into, so names come out spelled right. "
    "Used only for that one request — never stored. Password managers and password fields are never read.");
const QString slackFootnote = QStringLiteral(
    "Matched against your synced Slack workspace directory, on-device. A name two people share is left alone unless "
    "one is clearly who you mean. Saying “at Renko” always tags, even with this off.");
// "Most accurate" and "Fastest" come back in speechModelFootnote, and a new name for either must
// be made in both places.
const QString speechDescription = QStringLiteral(
    "Most accurate is the full on-device model. Fastest is a smaller one that keeps dictation quick on older or "
    "slower computers, with slightly more mistakes on names and jargon. Both transcribe on this computer — your "
    "audio never leaves it.");

const QString microphoneTitle = QStringLiteral("MICROPHONE");
const QString styleTitle = QStringLiteral("STYLE");
const QString verbatimToggle = QStringLiteral("Verbatim");
const QString screenTitle = QStringLiteral("SCREEN CONTEXT");
const QString screenToggle = QStringLiteral("Use screen for names & context");
const QString ocrRowTitle = QStringLiteral("OCR fallback (screen capture)");
const QString ocrGranted = QStringLiteral("Granted");
const QString ocrUnavailable = QStringLiteral("Not available in this session — accessibility text only");
const QString slackTitle = QStringLiteral("SLACK MENTIONS");
const QString slackToggle = QStringLiteral("Turn spoken names into @mentions in Slack");
const QString speechTitle = QStringLiteral("SPEECH MODEL");
const QString speechPicker = QStringLiteral("Speech model");
const QString vocabularyTitle = QStringLiteral("VOCABULARY");

QString vocabularyFootnote()
{
    // The limits are filled in from DictationVocabulary, so the text follows them when they
    // change. The first arg replaces %1 and the second %2: limits of 10 and 20 would read "Up to
    // 10 terms, 20 characters each."
    return QStringLiteral("Up to %1 terms, %2 characters each. Synced across your computers.")
        .arg(DictationVocabulary::countLimit)
        .arg(DictationVocabulary::termLimit);
}

QString speechModelFootnote(bool acceleratorAvailable, bool slowHardwareDowngraded)
{
    // Tested first, so a missing accelerator decides the text whatever the second flag says. With
    // false and true the reader learns about the accelerator and isn't told to switch back to Most
    // accurate.
    if (!acceleratorAvailable)
        return QStringLiteral("Automatic uses Fastest on this computer: it has no speech accelerator, so the full "
                              "model would be too slow.");
    // Reached only with an accelerator present: true and true gives this text, true and false the
    // one below.
    if (slowHardwareDowngraded)
        return QStringLiteral("Automatic switched this computer to Fastest after several dictations took longer than "
                              "you spoke. Choose Most accurate to switch back.");
    return QStringLiteral("Automatic uses Most accurate on this computer, and switches to Fastest by itself if "
                          "dictation turns out too slow.");
}

} // namespace quillstead::DictationPanelCopy
