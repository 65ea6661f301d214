#include "app/Services/Voice/HotkeyBinding.h"

#include "app/Services/Account/UserSettingsStore.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Config/Defaults.h"
#include "core/Services/Config/SharedInstance.h"

namespace quillstead {

namespace {

quint16 readBinding(Defaults &defaults, const QString &key, quint16 fallback)
{
    // An absent key reads as 0, which does not decode.
    return HotkeyKeySpec::decodeStored(defaults.integer(key).value_or(0)).value_or(fallback);
}

} // namespace

HotkeyBinding::HotkeyBinding(Defaults &defaults, UserSettingsStore &settings, QObject *parent)
    : QObject(parent)
    , m_defaults(&defaults)
    , m_settings(&settings)
    , m_keyCode(readBinding(defaults, defaultsKey, defaultKeyCode))
    , m_dictationKeyCode(readBinding(defaults, dictationDefaultsKey, defaultDictationKeyCode))
{
}

HotkeyBinding::HotkeyBinding(Defaults *defaults, UserSettingsStore *settings)
    : m_defaults(defaults)
    , m_settings(settings)
    , m_keyCode(readBinding(this->defaults(), defaultsKey, defaultKeyCode))
    , m_dictationKeyCode(readBinding(this->defaults(), dictationDefaultsKey, defaultDictationKeyCode))
{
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

void HotkeyBinding::update(quint16 keyCode)
{
    if (keyCode == m_keyCode || HotkeyKeySpec::collides(keyCode, m_dictationKeyCode))
        return;
    m_keyCode = keyCode;
    Q_EMIT keyCodeChanged(keyCode);
    defaults().set(defaultsKey, qint64(keyCode));
    detach(settings().setHotkeyKeycode(keyCode), "HotkeyBinding.syncHotkey");
}

void HotkeyBinding::updateDictation(quint16 keyCode)
{
    if (keyCode == m_dictationKeyCode || HotkeyKeySpec::collides(keyCode, m_keyCode))
        return;
    m_dictationKeyCode = keyCode;
    Q_EMIT dictationKeyCodeChanged(keyCode);
    defaults().set(dictationDefaultsKey, qint64(keyCode));
    detach(settings().setDictationKeycode(keyCode), "HotkeyBinding.syncDictation");
}

std::optional<QString> HotkeyBinding::collisionMessage(quint16 proposed, quint16 other, const QString &otherName)
{
    if (!HotkeyKeySpec::collides(proposed, other))
        return std::nullopt;
    return HotkeyKeySpec::label(proposed) + QStringLiteral(" is already your ") + otherName
        + QStringLiteral(" key — pick another.");
}

} // namespace quillstead
