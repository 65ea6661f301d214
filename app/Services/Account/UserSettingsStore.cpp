/*
 * Keeps a local cache of the account's settings in Defaults and exchanges it with the backend.
 * hydrate() fetches the server's record and apply() merges it into the cache; most setters change
 * the cache first and then send the field through write(), which allows one request per field at a
 * time. An owner key stored beside the cache tells whose values it holds, and a change of account
 * clears them. The account generation lets hydrate() and resend() notice such a change. Coroutines
 * check a QPointer after suspending before they touch the store again.
 */
#include "app/Services/Account/UserSettingsStore.h"

#include "app/Services/Account/DictationVocabulary.h"
#include "app/Services/Account/EmailFormattingPolicy.h"
#include "core/Services/Account/AccountScope.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Config/AppConfig.h"
#include "core/Services/Config/Defaults.h"
#include "core/Services/Config/SharedInstance.h"
#include "core/Services/Diagnostics/Logger.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

namespace quillstead {
namespace UserSettingsKeys {

const QString assistantKeyCode = QStringLiteral("Quillstead.hotkey.keyCode");
const QString dictationKeyCode = QStringLiteral("Quillstead.hotkey.dictationKeyCode");
const QString reminderSelfRecipient = QStringLiteral("quillstead.reminder.selfRecipient");
const QString toneConsentEnabled = QStringLiteral("quillstead.tone.consent_enabled");
const QString slackMirrorState = QStringLiteral("quillstead.slack_mirror.state.v2");
const QString onboardingCompletedAt = QStringLiteral("quillstead.account.onboarding_completed_at");
const QString chatModel = QStringLiteral("quillstead.model.chat");
const QString catchupModel = QStringLiteral("quillstead.model.catchup");
const QString dictationVocab = QStringLiteral("quillstead.dictation.vocab");
const QString emailFooterEnabled = QStringLiteral("quillstead.email.footer_enabled");
const QString emailFormatting = QStringLiteral("quillstead.email.formatting");
const QString ownerAccount = QStringLiteral("quillstead.user_settings.account");

} // namespace UserSettingsKeys
namespace UserSettingsFields {

const QString hotkeyKeycode = QStringLiteral("hotkey_keycode");
const QString dictationKeycode = QStringLiteral("dictation_keycode");
const QString toneConsentEnabled = QStringLiteral("tone_consent_enabled");
const QString slackMirrorState = QStringLiteral("slack_mirror_state");
const QString reminderSelfRecipient = QStringLiteral("reminder_self_recipient");
const QString emailFooterEnabled = QStringLiteral("email_footer_enabled");
const QString chatModel = QStringLiteral("chat_model");
const QString catchupModel = QStringLiteral("catchup_model");
const QString dictationVocab = QStringLiteral("dictation_vocab");
const QString onboardingCompletedAt = QStringLiteral("onboarding_completed_at");

} // namespace UserSettingsFields

namespace {

// Both directions use this path: hydrate() reads from it and putStatus() posts a partial object to
// it.
const QString settingsPath = QStringLiteral("/v1/user/settings");

// Text with at least one character is kept; none or empty removes the key.
void storeOrRemove(Defaults &defaults, const QString &key, const std::optional<QString> &text)
{
    if (text && !text->isEmpty())
        defaults.set(key, *text);
    else
        defaults.remove(key);
}

// Keeps an empty string apart from no value: an empty text is sent as "", only a missing one as
// null.
QJsonValue textOrNull(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

std::optional<QString> nonEmptyString(const Defaults &defaults, const QString &key)
{
    const auto text = defaults.string(key);
    if (!text || text->isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

// Sorts a putStatus() result: 204 becomes stored, 302 or 404 becomes refused with the status kept,
// and no status becomes notSent.
SettingsWriteOutcome SettingsWriteOutcome::fromStatus(std::optional<int> status)
{
    if (!status)
        return {Kind::notSent, std::nullopt};
    if (*status >= 200 && *status < 300)
        return {Kind::stored, status};
    return {Kind::refused, status};
}

// The keys that clearAllCachedSettings() removes. A cached setting left out of this list would
// survive a change of account and a 404. ownerAccount is left out on purpose of the clearing: it
// describes the cache and is updated separately by reconcileAccount().
const QStringList &UserSettingsKeys::all()
{
    static const QStringList keys{onboardingCompletedAt, assistantKeyCode,   dictationKeyCode, reminderSelfRecipient,
                                  toneConsentEnabled,    slackMirrorState,   chatModel,        catchupModel,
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
    // Requests take their cancellation token from this source through route(), so open ones are
    // told to stop when the store goes.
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

// Latches once per store and means that a first hydrate has ended, not that it succeeded. The
// first call also emits changed(), so a successful first hydrate emits it twice, once from apply()
// and once from here.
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
    // Raised before the cache is reconciled, and on every notification, so a hydrate already
    // running drops its answer and resend() refuses a value written before the change.
    ++m_accountGeneration;
    reconcileAccount();
}

// Compares the stored owner with the current account and clears the cache when they differ. Signed
// out counts as an owner of its own: with no stored owner and no current account the two are equal
// and nothing happens, while signing out after an account was stored clears its settings and
// removes the owner key.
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

// Fetches the record and applies it if the account is still the same. Only a 404 or a decoded 2xx
// body changes the cache; transport errors, other statuses and undecodable bodies leave the cached
// values in place. Each path on which the store still exists ends in setDidHydrate(), so whoever
// waits for the first hydrate isn't held up by a failure.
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
    if (failure
        && (failure->failureKind() == FailureKind::notConfigured
            || failure->failureKind() == FailureKind::notSignedIn)) {
        qCInfo(Log::userSettings, "skipping hydrate — no API base or token");
        setDidHydrate();
        co_return;
    }
    // If the request began at generation 4 and the account changed meanwhile, the generation is
    // now 5 and the answer belongs to the previous account. Applying it, or clearing on its 404,
    // would touch the new account's cache.
    if (generation != m_accountGeneration) {
        qCInfo(Log::userSettings, "hydrate dropped — account changed while it ran");
        setDidHydrate();
        co_return;
    }
    // Without a response the failure is set, since the try block ends with exactly one of the two,
    // so it can be read here.
    if (!response) {
        qCInfo(Log::userSettings, "hydrate error: %s", qPrintable(failure->failure().message));
    } else if (response->status == 404) {
        // A 404 is taken as the server holding no settings for the account. The owner key stays,
        // so the empty cache still belongs to it.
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
    // Handles three cases: a member sent as null removes the key, a value overwrites it, and an
    // absent member leaves the cached value alone. The null test comes first because a null and an
    // absent member both arrive here without a value.
    const auto writeOrClear
        = [&record, &store](const char *member, const QString &key, const std::optional<QVariant> &value) {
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

    writeOrClear("hotkey_keycode", K::assistantKeyCode, asVariant(record.hotkey_keycode));
    writeOrClear("dictation_keycode", K::dictationKeyCode, asVariant(record.dictation_keycode));
    writeOrClear("reminder_self_recipient", K::reminderSelfRecipient, asVariant(record.reminder_self_recipient));
    writeOrClear("tone_consent_enabled", K::toneConsentEnabled, asVariant(record.tone_consent_enabled));
    // Stored as UTF-8 bytes rather than a string, the same form setSlackMirrorState() writes.
    writeOrClear("slack_mirror_state", K::slackMirrorState,
                 record.slack_mirror_state ? std::optional<QVariant>(record.slack_mirror_state->toUtf8())
                                           : std::nullopt);
    writeOrClear("onboarding_completed_at", K::onboardingCompletedAt, asVariant(record.onboarding_completed_at));
    writeOrClear("email_footer_enabled", K::emailFooterEnabled, asVariant(record.email_footer_enabled));

    // The stored style is replaced as a whole, not merged. Each member must pass its cleaning
    // function; if the color passes and the font size doesn't, the new map holds only the color
    // and an earlier size is gone. A null object, or one with no usable member, leaves the map
    // empty and removes the key.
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
        // A null list becomes an empty one, so null and a list that normalizes to nothing both
        // remove the key.
        const QStringList vocab = DictationVocabulary::normalize(record.dictation_vocab.value_or(QStringList()));
        if (vocab.isEmpty())
            defaults().remove(K::dictationVocab);
        else
            defaults().set(K::dictationVocab, vocab);
    }
    Q_EMIT changed();
}

// Posts the given fields and returns the HTTP status whatever it is, so a refusal such as 422 is a
// value and not an error. A BackendError of any kind gives nullopt. After the await it uses no
// member, which lets it finish even when the store has been destroyed meanwhile.
QCoro::Task<std::optional<int>> UserSettingsStore::putStatus(QJsonObject fields)
{
    BackendRequest request{
        .method = "POST", .path = settingsPath, .jsonBody = QJsonDocument(fields).toJson(QJsonDocument::Compact)};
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

// Gives the outcome last published for the field. While a newer write runs this is still the
// earlier outcome, so isWriting() is needed to tell whether it is current.
std::optional<SettingsWriteOutcome> UserSettingsStore::lastOutcome(const QString &field) const
{
    const auto found = m_writes.find(field);
    return found == m_writes.end() ? std::nullopt : found->second.published;
}

bool UserSettingsStore::isWriting(const QString &field) const
{
    const auto found = m_writes.find(field);
    return found != m_writes.end() && found->second.inFlight;
}

// Sends the values of one field in order and skips those overtaken while waiting. With A in
// flight, B and then C arrive and both wait; when A ends, B finds that it is no longer the newest
// and returns replaced, and C is sent. A's caller still gets A's real outcome, but it isn't
// published because C is newer. Different fields have separate slots and don't wait for each
// other.
QCoro::Task<SettingsWriteOutcome> UserSettingsStore::write(QString field, QJsonValue value)
{
    QPointer<UserSettingsStore> self(this);
    // The reference is held across suspensions, so m_writes must keep its elements in place when
    // other fields are added, and entries must not be erased while a write runs.
    FieldWrites &slot = m_writes[field];
    const quint64 mine = ++slot.newest;
    slot.newestValue = value;
    slot.newestAccountGeneration = m_accountGeneration;
    while (slot.inFlight) {
        // Waits on a copy, because the next sender puts a new Completion into the slot.
        const Completion<bool> ended = slot.inFlightEnded;
        co_await ended.wait();
        if (!self)
            co_return SettingsWriteOutcome{};
        if (slot.newest != mine)
            co_return SettingsWriteOutcome{SettingsWriteOutcome::Kind::replaced, std::nullopt};
    }
    // Set before the await, with no suspension since the loop ended, so no second write of this
    // field can slip in between.
    slot.inFlight = true;
    slot.inFlightEnded = Completion<bool>();
    // Built in a local before it is awaited: GCC 12 destroys some temporaries of a co_await operand
    // twice.
    const QJsonObject body{{field, value}};
    const std::optional<int> status = co_await putStatus(body);
    const SettingsWriteOutcome outcome = SettingsWriteOutcome::fromStatus(status);
    if (!self)
        co_return outcome;
    slot.inFlight = false;
    // Taken before the signal is emitted, so that after the handlers have run only locals are
    // used.
    const Completion<bool> ended = slot.inFlightEnded;
    if (slot.newest == mine) {
        slot.published = outcome;
        Q_EMIT fieldOutcome(field, outcome);
    }
    // Wakes the newest waiting value last of all: the answer is published first.
    ended.complete(true);
    co_return outcome;
}

// Sends the newest value of the field again, whatever became of it. It goes through write() and so
// counts as a new write that overtakes waiting ones. With no earlier write, or one made before an
// account change, nothing is sent and a default outcome is returned; otherwise one account's value
// could reach another's settings.
QCoro::Task<SettingsWriteOutcome> UserSettingsStore::resend(QString field)
{
    const auto found = m_writes.find(field);
    if (found == m_writes.end() || found->second.newestAccountGeneration != m_accountGeneration)
        co_return SettingsWriteOutcome{};
    const QJsonValue value = found->second.newestValue;
    co_return co_await write(std::move(field), value);
}

// The cache is written before the request and isn't rolled back, so the new key code stays in
// effect locally even if the server refuses it. The caller learns of that from the outcome.
QCoro::Task<SettingsWriteOutcome> UserSettingsStore::setAssistantKeyCode(qint64 keyCode)
{
    defaults().set(UserSettingsKeys::assistantKeyCode, keyCode);
    co_return co_await write(UserSettingsFields::hotkeyKeycode, keyCode);
}

QCoro::Task<SettingsWriteOutcome> UserSettingsStore::setDictationKeycode(qint64 keyCode)
{
    defaults().set(UserSettingsKeys::dictationKeyCode, keyCode);
    co_return co_await write(UserSettingsFields::dictationKeycode, keyCode);
}

QCoro::Task<SettingsWriteOutcome> UserSettingsStore::setToneConsentEnabled(bool enabled)
{
    defaults().set(UserSettingsKeys::toneConsentEnabled, enabled);
    co_return co_await write(UserSettingsFields::toneConsentEnabled, enabled);
}

QCoro::Task<SettingsWriteOutcome> UserSettingsStore::setSlackMirrorState(std::optional<QString> state)
{
    if (state)
        defaults().setData(UserSettingsKeys::slackMirrorState, state->toUtf8());
    else
        defaults().remove(UserSettingsKeys::slackMirrorState);
    co_return co_await write(UserSettingsFields::slackMirrorState, textOrNull(state));
}

QCoro::Task<SettingsWriteOutcome> UserSettingsStore::setReminderSelfRecipient(std::optional<QString> recipient)
{
    // An empty recipient is a value of its own: stored and sent as is.
    if (recipient)
        defaults().set(UserSettingsKeys::reminderSelfRecipient, *recipient);
    else
        defaults().remove(UserSettingsKeys::reminderSelfRecipient);
    co_return co_await write(UserSettingsFields::reminderSelfRecipient, textOrNull(recipient));
}

// Bypasses the cache and write(): nothing is kept locally, overlapping calls aren't put in order,
// and lastOutcome() and isWriting() don't cover this field. True only for a 2xx status.
QCoro::Task<bool> UserSettingsStore::setContextGatherEnabled(bool enabled)
{
    const QJsonObject body{{QStringLiteral("context_gather_enabled"), enabled}};
    const auto status = co_await putStatus(body);
    co_return status &&*status >= 200 && *status < 300;
}

QCoro::Task<SettingsWriteOutcome> UserSettingsStore::setEmailFooterEnabled(bool enabled)
{
    defaults().set(UserSettingsKeys::emailFooterEnabled, enabled);
    Q_EMIT changed();
    co_return co_await write(UserSettingsFields::emailFooterEnabled, enabled);
}

QCoro::Task<SettingsWriteOutcome> UserSettingsStore::setChatModel(std::optional<QString> model)
{
    co_return co_await setModel(UserSettingsKeys::chatModel, UserSettingsFields::chatModel, std::move(model));
}

QCoro::Task<SettingsWriteOutcome> UserSettingsStore::setCatchupModel(std::optional<QString> model)
{
    co_return co_await setModel(UserSettingsKeys::catchupModel, UserSettingsFields::catchupModel, std::move(model));
}

QCoro::Task<SettingsWriteOutcome> UserSettingsStore::setModel(QString key, QString field, std::optional<QString> model)
{
    // An empty identifier means no model: the key goes and the server gets null.
    if (model && model->isEmpty())
        model.reset();
    storeOrRemove(defaults(), key, model);
    Q_EMIT changed();
    co_return co_await write(field, textOrNull(model));
}

QCoro::Task<SettingsWriteOutcome> UserSettingsStore::setDictationVocab(QStringList terms)
{
    // The normalized list is both cached and sent, so the two sides hold the same terms. An empty
    // result removes the key and sends null rather than an empty array.
    const QStringList vocab = DictationVocabulary::normalize(terms);
    if (vocab.isEmpty())
        defaults().remove(UserSettingsKeys::dictationVocab);
    else
        defaults().set(UserSettingsKeys::dictationVocab, vocab);
    Q_EMIT changed();
    const QJsonValue sent
        = vocab.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(QJsonArray::fromStringList(vocab));
    co_return co_await write(UserSettingsFields::dictationVocab, sent);
}

QCoro::Task<SettingsWriteOutcome> UserSettingsStore::markAccountOnboardingComplete()
{
    // One UTC stamp in ISO format serves both the cache and the server, so the two can't differ by
    // the duration of the request.
    const QString stamp = Clock::shared().now().toUTC().toString(Qt::ISODate);
    defaults().set(UserSettingsKeys::onboardingCompletedAt, stamp);
    co_return co_await write(UserSettingsFields::onboardingCompletedAt, stamp);
}

// The footer is on until a value is stored. A stored value that can't be read as a boolean counts
// as off, not as missing.
bool UserSettingsStore::emailFooterEnabled() const
{
    if (!defaults().contains(UserSettingsKeys::emailFooterEnabled))
        return true;
    return defaults().boolean(UserSettingsKeys::emailFooterEnabled).value_or(false);
}

// An empty stored stamp reads as not completed, the same as a missing one.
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
