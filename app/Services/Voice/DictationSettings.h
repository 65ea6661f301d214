#pragma once

#include "app/Services/Voice/TranscriptionModel.h"

#include <QObject>

namespace quillstead {

class Defaults;

namespace DictationSettingsKeys {
// Defined in the source file: an inline QString is initialised at start by every file that includes this.
extern const QString verbatim;
extern const QString screenContext;
extern const QString slackAutoTag;
extern const QString speechModel;
// The older form of the verbatim switch, read once and removed.
extern const QString preset;
} // namespace DictationSettingsKeys

namespace DictationSettingsStore {
// The verbatim switch; without one stored, migrated from the preset ("verbatim" means on), written
// back, and the preset removed either way.
bool loadVerbatim(Defaults &defaults);
// The stored screen-context switch; on when none is stored. Writes nothing.
bool loadScreenContext(Defaults &defaults);
} // namespace DictationSettingsStore

// This device's dictation choices; every change is written to the defaults at once. Lives on the
// main thread; one shared instance.
class DictationSettings : public QObject
{
    Q_OBJECT
public:
    explicit DictationSettings(Defaults &defaults, QObject *parent = nullptr);
    static DictationSettings &shared();
    static DictationSettings *makeDefault();

    // Insert the words as transcribed: no clean-up, no screen read, no correction watch.
    bool verbatim() const { return m_verbatim; }
    // Read the focused window's text when a dictation starts.
    bool screenContext() const { return m_screenContext; }
    // Turn names into mentions when dictating into Slack.
    bool slackAutoTag() const { return m_slackAutoTag; }
    TranscriptionModelPreference speechModel() const { return m_speechModel; }

    void setVerbatim(bool on);
    void setScreenContext(bool on);
    void setSlackAutoTag(bool on);
    void setSpeechModel(TranscriptionModelPreference preference);

Q_SIGNALS:
    void changed();

private:
    // Publishes, then writes.
    void setSwitch(bool &field, const QString &key, bool on);

    Defaults &m_defaults;
    bool m_verbatim;
    bool m_screenContext;
    bool m_slackAutoTag;
    TranscriptionModelPreference m_speechModel;
};

} // namespace quillstead
