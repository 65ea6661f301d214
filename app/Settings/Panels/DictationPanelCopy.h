#pragma once

#include <QString>

namespace quillstead::DictationPanelCopy {

// Defined in the source file: an inline QString is initialised at start by every file that includes this.
extern const QString microphoneTitle;
extern const QString microphoneDescription;

extern const QString styleTitle;
extern const QString styleDescription;
extern const QString verbatimToggle;

extern const QString screenTitle;
extern const QString screenDescription;
extern const QString screenFootnote;
extern const QString screenToggle;
extern const QString ocrRowTitle;
extern const QString ocrGranted;
extern const QString ocrUnavailable;

extern const QString slackTitle;
extern const QString slackDescription;
extern const QString slackFootnote;
extern const QString slackToggle;

extern const QString speechTitle;
// The light model's weights are the user's own here (nothing is downloaded), so the description
// says nothing of a download.
extern const QString speechDescription;
extern const QString speechPicker;

extern const QString vocabularyTitle;
extern const QString vocabularyDescription;

// "Up to 100 terms, 40 characters each. Synced across your computers."
QString vocabularyFootnote();

// Explains what the automatic choice does here; it does not depend on the model chosen.
QString speechModelFootnote(bool acceleratorAvailable, bool slowHardwareDowngraded);

} // namespace quillstead::DictationPanelCopy
