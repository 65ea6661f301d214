#include "app/Services/Voice/DictationSettings.h"

#include "core/Services/Config/Defaults.h"
#include "core/Services/Config/SharedInstance.h"

namespace quillstead {
namespace DictationSettingsKeys {

const QString verbatim = QStringLiteral("Quillstead.dictation.verbatim");
const QString screenContext = QStringLiteral("Quillstead.dictation.screenContext");
const QString slackAutoTag = QStringLiteral("Quillstead.dictation.slackAutoTag");
const QString speechModel = QStringLiteral("Quillstead.dictation.speechModel");
const QString preset = QStringLiteral("Quillstead.dictation.preset");

} // namespace DictationSettingsKeys
} // namespace quillstead

namespace quillstead {

namespace K = DictationSettingsKeys;

bool DictationSettingsStore::loadVerbatim(Defaults &defaults)
{
    if (defaults.contains(K::verbatim)) {
        defaults.remove(K::preset);
        return defaults.boolean(K::verbatim).value_or(false);
    }
    const bool verbatim = defaults.string(K::preset) == QStringLiteral("verbatim");
    defaults.set(K::verbatim, verbatim);
    defaults.remove(K::preset);
    return verbatim;
}

bool DictationSettingsStore::loadScreenContext(Defaults &defaults)
{
    if (!defaults.contains(K::screenContext))
        return true;
    return defaults.boolean(K::screenContext).value_or(false);
}

namespace {

bool loadSlackAutoTag(Defaults &defaults)
{
    // Anything stored that is not a Bool reads as on.
    return defaults.boolean(K::slackAutoTag).value_or(true);
}

} // namespace

DictationSettings::DictationSettings(Defaults &defaults, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_verbatim(DictationSettingsStore::loadVerbatim(defaults))
    , m_screenContext(DictationSettingsStore::loadScreenContext(defaults))
    , m_slackAutoTag(loadSlackAutoTag(defaults))
    , m_speechModel(preferenceFromRawValue(defaults.string(K::speechModel).value_or(QString()))
                        .value_or(TranscriptionModelPreference::automatic))
{
}

DictationSettings &DictationSettings::shared()
{
    return SharedInstance<DictationSettings>::get();
}

DictationSettings *DictationSettings::makeDefault()
{
    return new DictationSettings(Defaults::shared());
}

void DictationSettings::setSwitch(bool &field, const QString &key, bool on)
{
    field = on;
    Q_EMIT changed();
    m_defaults.set(key, on);
}

void DictationSettings::setVerbatim(bool on)
{
    setSwitch(m_verbatim, K::verbatim, on);
}

void DictationSettings::setScreenContext(bool on)
{
    setSwitch(m_screenContext, K::screenContext, on);
}

void DictationSettings::setSlackAutoTag(bool on)
{
    setSwitch(m_slackAutoTag, K::slackAutoTag, on);
}

void DictationSettings::setSpeechModel(TranscriptionModelPreference preference)
{
    m_speechModel = preference;
    Q_EMIT changed();
    m_defaults.set(K::speechModel, rawValue(preference));
}

} // namespace quillstead
