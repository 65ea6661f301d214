#include "app/Services/Voice/HotkeyBinding.h"

#include "app/Services/Account/UserSettingsStore.h"
#include "app/Services/Voice/HotkeyStoredCodes.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Config/Defaults.h"
#include "core/Services/Config/SharedInstance.h"
#include "core/Services/Diagnostics/Logger.h"

#include <functional>

namespace quillstead {

namespace {

// The desktop is asked only when nothing stored decodes: reading it compiles the keyboard layout.
KeyChord readBinding(Defaults &defaults, const QString &key, HotkeyMode mode,
                     const std::function<const HoldKeyReach::Desktop &()> &desktop)
{
    // An absent key reads as 0, which does not decode.
    if (const auto stored = HotkeyKeySpec::decodeStored(defaults.integer(key).value_or(0)))
        return *stored;
    return HotkeyBinding::defaultFor(mode, desktop());
}

} // namespace

HotkeyBinding::HotkeyBinding(Defaults &defaults, UserSettingsStore &settings, QObject *parent,
                             const HoldKeyReach::Desktop &desktop)
    : QObject(parent)
    , m_defaults(&defaults)
    , m_settings(&settings)
    , m_keyCode(readBinding(
          defaults, defaultsKey, HotkeyMode::assistant, [&desktop]() -> const auto & { return desktop; }))
    , m_dictationKeyCode(readBinding(
          defaults, dictationDefaultsKey, HotkeyMode::dictation, [&desktop]() -> const auto & { return desktop; }))
{
}

HotkeyBinding::HotkeyBinding(Defaults *defaults, UserSettingsStore *settings)
    : m_defaults(defaults)
    , m_settings(settings)
    , m_keyCode(readBinding(this->defaults(), defaultsKey, HotkeyMode::assistant, &HoldKeyReach::current))
    , m_dictationKeyCode(
          readBinding(this->defaults(), dictationDefaultsKey, HotkeyMode::dictation, &HoldKeyReach::current))
{
}

KeyChord HotkeyBinding::defaultFor(HotkeyMode mode, const HoldKeyReach::Desktop &desktop)
{
    const bool dictation = mode == HotkeyMode::dictation;
    const KeyChord usual = dictation ? defaultDictationKeyCode : defaultKeyCode;
    if (!HoldKeyReach::unreachable(usual, desktop))
        return usual;
    const KeyChord fallback = dictation ? fallbackDictationKeyCode : fallbackKeyCode;
    qCInfo(Log::hotkey, "%s key: %s never reaches Ondi on this desktop — %s by default", printed(mode),
           qPrintable(HotkeyKeySpec::label(usual)), qPrintable(HotkeyKeySpec::label(fallback)));
    return fallback;
}

QString HotkeyBinding::label(HotkeyMode mode) const
{
    const bool dictation = mode == HotkeyMode::dictation;
    return HotkeyKeySpec::spokenLabel(dictation ? m_dictationKeyCode : m_keyCode,
                                      dictation ? m_desktopDictationTrigger : m_desktopTrigger);
}

std::optional<HoldKeyReach::Why> HotkeyBinding::unreachable(HotkeyMode mode, const HoldKeyReach::Desktop &desktop) const
{
    const KeyChord chord = encoded(mode);
    if (label(mode) != HotkeyKeySpec::label(chord))
        return std::nullopt;
    return HoldKeyReach::unreachable(chord, desktop);
}

void HotkeyBinding::setDesktopTrigger(HotkeyMode mode, const QString &description)
{
    QString &trigger = mode == HotkeyMode::dictation ? m_desktopDictationTrigger : m_desktopTrigger;
    if (trigger == description)
        return;
    const QString before = label(mode);
    trigger = description;
    if (label(mode) != before)
        Q_EMIT labelChanged(mode);
}

Defaults &HotkeyBinding::defaults() const
{
    return m_defaults ? *m_defaults : Defaults::shared();
}

UserSettingsStore &HotkeyBinding::settings() const
{
    return m_settings ? *m_settings : UserSettingsStore::shared();
}

HotkeyBinding &HotkeyBinding::shared()
{
    return SharedInstance<HotkeyBinding>::get();
}

HotkeyBinding *HotkeyBinding::makeDefault()
{
    return new HotkeyBinding(nullptr, nullptr);
}

void HotkeyBinding::update(const KeyChord &keyCode)
{
    if (keyCode == m_keyCode || HotkeyKeySpec::collides(keyCode, m_dictationKeyCode))
        return;
    const std::optional<quint16> stored = HotkeyStoredCodes::encode(keyCode);
    if (!stored) {
        qCWarning(Log::hotkey, "assistant key %s has no stored form — kept as it was",
                  qPrintable(HotkeyKeySpec::label(keyCode)));
        return;
    }
    m_keyCode = keyCode;
    Q_EMIT keyCodeChanged(keyCode);
    Q_EMIT labelChanged(HotkeyMode::assistant);
    defaults().set(defaultsKey, qint64(*stored));
    detach(settings().setAssistantKeyCode(*stored), "HotkeyBinding.syncAssistantKey");
}

void HotkeyBinding::updateDictation(const KeyChord &keyCode)
{
    if (keyCode == m_dictationKeyCode || HotkeyKeySpec::collides(keyCode, m_keyCode))
        return;
    const std::optional<quint16> stored = HotkeyStoredCodes::encode(keyCode);
    if (!stored) {
        qCWarning(Log::hotkey, "dictation key %s has no stored form — kept as it was",
                  qPrintable(HotkeyKeySpec::label(keyCode)));
        return;
    }
    m_dictationKeyCode = keyCode;
    Q_EMIT dictationKeyCodeChanged(keyCode);
    Q_EMIT labelChanged(HotkeyMode::dictation);
    defaults().set(dictationDefaultsKey, qint64(*stored));
    detach(settings().setDictationKeycode(*stored), "HotkeyBinding.syncDictation");
}

std::optional<QString> HotkeyBinding::collisionMessage(const KeyChord &proposed, const KeyChord &other,
                                                       const QString &otherName)
{
    if (!HotkeyKeySpec::collides(proposed, other))
        return std::nullopt;
    return HotkeyKeySpec::label(proposed) + QStringLiteral(" is already your ") + otherName
        + QStringLiteral(" key — pick another.");
}

} // namespace quillstead
