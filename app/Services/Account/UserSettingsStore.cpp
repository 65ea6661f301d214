#include "app/Services/Account/UserSettingsStore.h"

#include "core/Services/Diagnostics/Logger.h"
#include "app/Services/Account/DictationVocabulary.h"
#include "app/Services/Account/EmailFormattingPolicy.h"
#include "core/Services/Account/AccountScope.h"
#include "core/Services/Config/AppConfig.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Config/Defaults.h"
#include "core/Services/Config/SharedInstance.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

namespace quillstead {

namespace {

const QString settingsPath = QStringLiteral("/v1/user/settings");

// Text with at least one character is kept; none or empty removes the key.
void storeOrRemove(Defaults &defaults, const QString &key, const std::optional<QString> &text)
{
    if (text && !text->isEmpty())
        defaults.set(key, *text);
    else
        defaults.remove(key);
}

QJsonValue textOrNull(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

// A partial update of one member.
QJsonObject member(const char *name, const QJsonValue &value)
{
    return QJsonObject{{QLatin1String(name), value}};
}

std::optional<QString> nonEmptyString(const Defaults &defaults, const QString &key)
{
    const auto text = defaults.string(key);
    if (!text || text->isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

const QStringList &UserSettingsKeys::all()
{
    static const QStringList keys{onboardingCompletedAt, hotkeyKeyCode,    dictationKeyCode, reminderSelfRecipient,
                                  toneConsentEnabled,    slackMirrorState, chatModel,        catchupModel,
                                  dictationVocab,        emailFooterEnabled, emailFormatting};
    return keys;
}

UserSettingsStore::UserSettingsStore(Defaults &defaults, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
{
    connect(&AccountScope::notifier(), &AccountScopeNotifier::changed, this, &UserSettingsStore::onAccountChanged);
    // The account may have changed while no store was listening (an earlier run).
    reconcileAccount();
}

UserSettingsStore &UserSettingsStore::shared()
{
    return SharedInstance<UserSettingsStore>::get();
}

UserSettingsStore::~UserSettingsStore()
{
    m_lifetime.cancel();
}

BackendRoute UserSettingsStore::route() const
{
    BackendRoute route;
    // Read on every call: the configuration may change between calls in tests and dev runs.
    route.baseKey = AppConfig::ContactsApiBaseUrl;
    // Refreshes when the token is about to expire; after a failed refresh the stored token is used.
    route.token = BackendToken::access;
    route.refresh = BackendRefresh::ifNeeded;
    route.cancellation = m_lifetime.token();
    return route;
}

void UserSettingsStore::setDidHydrate()
{
    if (m_didHydrate)
        return;
    m_didHydrate = true;
    Q_EMIT didHydrateChanged();
    Q_EMIT changed();
}

void UserSettingsStore::onAccountChanged()
{
    ++m_accountGeneration;
    reconcileAccount();
}

void UserSettingsStore::reconcileAccount()
{
    const auto current = AccountScope::currentId();
    if (defaults().string(UserSettingsKeys::ownerAccount) == current)
        return;
    clearAllCachedSettings();
    if (current)
        defaults().set(UserSettingsKeys::ownerAccount, *current);
    else
        defaults().remove(UserSettingsKeys::ownerAccount);
    qCInfo(Log::userSettings, "account changed — cleared cached settings");
}

QCoro::Task<void> UserSettingsStore::hydrate()
{
    QPointer<UserSettingsStore> self(this);
    const quint64 generation = m_accountGeneration;
    std::optional<HttpResponse> response;
    std::optional<BackendError> failure;
    try {
        BackendRequest request{.path = settingsPath};
        HttpResponse answer = co_await BackendCall::send(route(), std::move(request));
        response = std::move(answer);
    } catch (const BackendError &error) {
        failure = error;
    }
    if (!self)
        co_return;
    if (failure && (failure->failureKind() == FailureKind::notConfigured
                    || failure->failureKind() == FailureKind::notSignedIn)) {
        qCInfo(Log::userSettings, "skipping hydrate — no API base or token");
        setDidHydrate();
        co_return;
    }
    if (generation != m_accountGeneration) {
        qCInfo(Log::userSettings, "hydrate dropped — account changed while it ran");
        setDidHydrate();
        co_return;
    }
    if (!response) {
        qCInfo(Log::userSettings, "hydrate error: %s", qPrintable(failure->failure().message));
    } else if (response->status == 404) {
        clearAllCachedSettings();
        qCInfo(Log::userSettings, "cleared cached settings — backend returned 404");
    } else if (!response->isSuccess()) {
        qCInfo(Log::userSettings, "hydrate non-2xx: %d", response->status);
    } else {
        QString error;
        if (const auto record = UserSettingsHydrate::decode(response->body, &error))
            apply(*record);
        else
            qCInfo(Log::userSettings, "hydrate error: %s", qPrintable(error));
    }
    setDidHydrate();
}

void UserSettingsStore::clearAllCachedSettings()
{
    for (const QString &key : UserSettingsKeys::all())
        defaults().remove(key);
}

void UserSettingsStore::apply(const UserSettingsHydrate &record)
{
    namespace K = UserSettingsKeys;
    // A member sent as null clears the local value, for every member: a value the server no longer
    // holds must not outlive it here.
    Defaults &store = defaults();
    const auto writeOrClear = [&record, &store](const char *member, const QString &key, const std::optional<QVariant> &value) {
        if (record.isNull(QLatin1String(member)))
            store.remove(key);
        else if (value)
            store.set(key, *value);
    };
    const auto asVariant = [](const auto &optional) -> std::optional<QVariant> {
        if (!optional)
            return std::nullopt;
        return QVariant::fromValue(*optional);
    };

    writeOrClear("hotkey_keycode", K::hotkeyKeyCode, asVariant(record.hotkey_keycode));
    writeOrClear("dictation_keycode", K::dictationKeyCode, asVariant(record.dictation_keycode));
    writeOrClear("reminder_self_recipient", K::reminderSelfRecipient, asVariant(record.reminder_self_recipient));
    writeOrClear("tone_consent_enabled", K::toneConsentEnabled, asVariant(record.tone_consent_enabled));
    writeOrClear("slack_mirror_state", K::slackMirrorState,
                 record.slack_mirror_state ? std::optional<QVariant>(record.slack_mirror_state->toUtf8())
                                           : std::nullopt);
    writeOrClear("onboarding_completed_at", K::onboardingCompletedAt, asVariant(record.onboarding_completed_at));
    writeOrClear("email_footer_enabled", K::emailFooterEnabled, asVariant(record.email_footer_enabled));

    if (record.emailFormattingPresent) {
        QVariantMap style;
        if (const auto &wire = record.email_formatting) {
            if (wire->font_family)
                if (const auto family = EmailFormattingPolicy::cleanFontFamily(*wire->font_family))
                    style.insert(QStringLiteral("font_family"), *family);
            if (wire->font_size)
                if (const auto size = EmailFormattingPolicy::cleanFontSize(*wire->font_size))
                    style.insert(QStringLiteral("font_size"), *size);
            if (wire->color)
                if (const auto color = EmailFormattingPolicy::cleanColor(*wire->color))
                    style.insert(QStringLiteral("color"), *color);
        }
        if (style.isEmpty())
            defaults().remove(K::emailFormatting);
        else
            defaults().set(K::emailFormatting, style);
    }
    if (record.chatModelPresent)
        storeOrRemove(defaults(), K::chatModel, record.chat_model);
    if (record.catchupModelPresent)
        storeOrRemove(defaults(), K::catchupModel, record.catchup_model);
    if (record.dictationVocabPresent) {
        const QStringList vocab = DictationVocabulary::normalize(record.dictation_vocab.value_or(QStringList()));
        if (vocab.isEmpty())
            defaults().remove(K::dictationVocab);
        else
            defaults().set(K::dictationVocab, vocab);
    }
    Q_EMIT changed();
}

QCoro::Task<std::optional<int>> UserSettingsStore::putStatus(QJsonObject fields)
{
    BackendRequest request{.method = "POST", .path = settingsPath,
                           .jsonBody = QJsonDocument(fields).toJson(QJsonDocument::Compact)};
    try {
        const HttpResponse response = co_await BackendCall::send(route(), std::move(request));
        if (!response.isSuccess())
            qCInfo(Log::userSettings, "settings put non-2xx: %d", response.status);
        co_return response.status;
    } catch (const BackendError &error) {
        // Unconfigured, signed out or gone: nothing was sent and nothing is said.
        if (error.failureKind() == FailureKind::transport)
            qCInfo(Log::userSettings, "settings put error: %s", qPrintable(error.failure().message));
    }
    co_return std::nullopt;
}

// Bodies are built in a local before they are awaited: GCC 12 destroys some temporaries of a
// co_await operand twice.
QCoro::Task<void> UserSettingsStore::send(QJsonObject fields)
{
    co_await putStatus(std::move(fields));
}

QCoro::Task<void> UserSettingsStore::setHotkeyKeycode(qint64 keyCode)
{
    defaults().set(UserSettingsKeys::hotkeyKeyCode, keyCode);
    const QJsonObject body = member("hotkey_keycode", keyCode);
    co_await send(body);
}

QCoro::Task<void> UserSettingsStore::setDictationKeycode(qint64 keyCode)
{
    defaults().set(UserSettingsKeys::dictationKeyCode, keyCode);
    const QJsonObject body = member("dictation_keycode", keyCode);
    co_await send(body);
}

QCoro::Task<void> UserSettingsStore::setToneConsentEnabled(bool enabled)
{
    defaults().set(UserSettingsKeys::toneConsentEnabled, enabled);
    const QJsonObject body = member("tone_consent_enabled", enabled);
    co_await send(body);
}

QCoro::Task<void> UserSettingsStore::setSlackMirrorState(std::optional<QString> state)
{
    if (state)
        defaults().setData(UserSettingsKeys::slackMirrorState, state->toUtf8());
    else
        defaults().remove(UserSettingsKeys::slackMirrorState);
    const QJsonObject body = member("slack_mirror_state", textOrNull(state));
    co_await send(body);
}

QCoro::Task<void> UserSettingsStore::setReminderSelfRecipient(std::optional<QString> recipient)
{
    // An empty recipient is a value of its own: stored and sent as is.
    if (recipient)
        defaults().set(UserSettingsKeys::reminderSelfRecipient, *recipient);
    else
        defaults().remove(UserSettingsKeys::reminderSelfRecipient);
    const QJsonObject body = member("reminder_self_recipient", textOrNull(recipient));
    co_await send(body);
}

QCoro::Task<bool> UserSettingsStore::setContextGatherEnabled(bool enabled)
{
    const QJsonObject body = member("context_gather_enabled", enabled);
    const auto status = co_await putStatus(body);
    co_return status && *status >= 200 && *status < 300;
}

QCoro::Task<void> UserSettingsStore::setEmailFooterEnabled(bool enabled)
{
    defaults().set(UserSettingsKeys::emailFooterEnabled, enabled);
    Q_EMIT changed();
    const QJsonObject body = member("email_footer_enabled", enabled);
    co_await send(body);
}

QCoro::Task<void> UserSettingsStore::setChatModel(std::optional<QString> model)
{
    co_await setModel(UserSettingsKeys::chatModel, "chat_model", std::move(model));
}

QCoro::Task<void> UserSettingsStore::setCatchupModel(std::optional<QString> model)
{
    co_await setModel(UserSettingsKeys::catchupModel, "catchup_model", std::move(model));
}

QCoro::Task<void> UserSettingsStore::setModel(QString key, const char *memberName, std::optional<QString> model)
{
    // An empty identifier means no model: the key goes and the server gets null.
    if (model && model->isEmpty())
        model.reset();
    storeOrRemove(defaults(), key, model);
    Q_EMIT changed();
    const QJsonObject body = member(memberName, textOrNull(model));
    co_await send(body);
}

QCoro::Task<void> UserSettingsStore::setDictationVocab(QStringList terms)
{
    const QStringList vocab = DictationVocabulary::normalize(terms);
    if (vocab.isEmpty())
        defaults().remove(UserSettingsKeys::dictationVocab);
    else
        defaults().set(UserSettingsKeys::dictationVocab, vocab);
    Q_EMIT changed();
    const QJsonValue sent = vocab.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(QJsonArray::fromStringList(vocab));
    const QJsonObject body = member("dictation_vocab", sent);
    co_await send(body);
}

QCoro::Task<void> UserSettingsStore::markAccountOnboardingComplete()
{
    const QString stamp = Clock::shared().now().toUTC().toString(Qt::ISODate);
    defaults().set(UserSettingsKeys::onboardingCompletedAt, stamp);
    const QJsonObject body = member("onboarding_completed_at", stamp);
    co_await send(body);
}

bool UserSettingsStore::emailFooterEnabled() const
{
    if (!defaults().contains(UserSettingsKeys::emailFooterEnabled))
        return true;
    return defaults().boolean(UserSettingsKeys::emailFooterEnabled).value_or(false);
}

std::optional<QString> UserSettingsStore::accountOnboardingCompletedAt() const
{
    return nonEmptyString(defaults(), UserSettingsKeys::onboardingCompletedAt);
}

std::optional<QString> UserSettingsStore::chatModelId() const
{
    return nonEmptyString(defaults(), UserSettingsKeys::chatModel);
}

std::optional<QString> UserSettingsStore::catchupModelId() const
{
    return nonEmptyString(defaults(), UserSettingsKeys::catchupModel);
}

} // namespace quillstead
