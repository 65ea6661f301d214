/*
 * Reads and writes each account's onboarding records in the settings, under a fixed prefix joined
 * with the trimmed account id. When the completion flag is not set and the settings were recovered
 * from damage, isCompleted() lets the account's chat history decide, and remembers that decision
 * in m_recovered. That path and the legacy migration both record completion through
 * markCompleted(), which also clears the resume data. Latches are copied into one map per account
 * and later copied back over the shared keys.
 */
#include "app/Services/Onboarding/OnboardingProgressStore.h"

#include "app/Services/Onboarding/CoordinatorKeys.h"
#include "core/Chat/Store/ChatFolders.h"
#include "core/Services/Coding/StorageHealth.h"
#include "core/Services/Config/Defaults.h"
#include "core/Services/Diagnostics/Logger.h"

#include <QVariantMap>

namespace quillstead {

namespace {

// The account id follows the final dot directly. Changing a prefix would leave existing records
// unread under the old one.
const QString completedPrefix = QStringLiteral("didCompleteOnboarding.");
const QString lastStepPrefix = QStringLiteral("onboarding.lastStep.");
const QString gesturePhasePrefix = QStringLiteral("onboarding.gesturePhase.");
const QString latchesPrefix = QStringLiteral("onboarding.accountLatches.");

} // namespace

OnboardingProgressStore::OnboardingProgressStore(Defaults &defaults)
    : m_defaults(defaults)
{
}

std::optional<QString> OnboardingProgressStore::usable(const std::optional<QString> &sub)
{
    if (!sub)
        return std::nullopt;
    const QString trimmed = sub->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

bool OnboardingProgressStore::isCompleted(const std::optional<QString> &sub)
{
    const auto id = usable(sub);
    if (!id)
        return false;
    if (m_defaults.boolean(completedPrefix + *id).value_or(false))
        return true;
    // The second test runs only after damage: with intact settings, a missing flag simply means
    // that onboarding was not finished.
    return m_defaults.recoveredFromDamage() && completedBeforeTheSettingsWereLost(*id);
}

bool OnboardingProgressStore::completedBeforeTheSettingsWereLost(const QString &id)
{
    // Remembering the decision keeps the folder look-up, the warning and the notice from
    // repeating. A remembered false does not hide a later markCompleted(), because isCompleted()
    // reads the flag before it comes here.
    if (const auto decided = m_recovered.constFind(id); decided != m_recovered.cend())
        return *decided;
    // Chats are had in the main window, after onboarding: a history here is this account's record.
    const bool completed = ChatFolders::holdsMessages(id);
    m_recovered.insert(id, completed);
    if (completed) {
        qCWarning(Log::app,
                  "onboarding: the settings were damaged; the account's chat history on this computer "
                  "says it finished onboarding — recorded again");
        markCompleted(id);
    } else {
        qCWarning(Log::app,
                  "onboarding: the settings were damaged and nothing else here says the account finished "
                  "onboarding — it runs again");
        StorageHealth::shared().noteConsequence(m_defaults.iniPath(), OnboardingProgressCopy::setUpAgain);
    }
    return completed;
}

void OnboardingProgressStore::markCompleted(const std::optional<QString> &sub)
{
    const auto id = usable(sub);
    if (!id)
        return;
    m_defaults.set(completedPrefix + *id, true);
    m_defaults.remove(lastStepPrefix + *id);
    m_defaults.remove(gesturePhasePrefix + *id);
}

void OnboardingProgressStore::migrateLegacy(const std::optional<QString> &boundSub, bool isSignedIn)
{
    const QString &key = CoordinatorKeys::legacyDidCompleteOnboarding;
    if (!m_defaults.contains(key))
        return;
    // Read before the removal below. Once the key is gone, a later call for another account
    // returns early, so one old flag cannot complete two accounts.
    const bool wasCompleted = m_defaults.boolean(key).value_or(false);
    m_defaults.remove(key);
    if (isSignedIn && wasCompleted && usable(boundSub))
        markCompleted(boundSub);
}

std::optional<QString> OnboardingProgressStore::lastStep(const std::optional<QString> &sub) const
{
    const auto id = usable(sub);
    return id ? m_defaults.string(lastStepPrefix + *id) : std::nullopt;
}

void OnboardingProgressStore::recordStep(const QString &name, const std::optional<QString> &sub)
{
    if (const auto id = usable(sub))
        m_defaults.set(lastStepPrefix + *id, name);
}

std::optional<int> OnboardingProgressStore::gesturePhase(const std::optional<QString> &sub) const
{
    const auto id = usable(sub);
    if (!id)
        return std::nullopt;
    // A missing value becomes 0, which the test below turns into none. The comparison is made on
    // 64 bits, so a large stored number is not cut down to 1 or 2 first.
    const qint64 phase = m_defaults.integer(gesturePhasePrefix + *id).value_or(0);
    if (phase == 1 || phase == 2)
        return int(phase);
    return std::nullopt;
}

void OnboardingProgressStore::recordGesturePhase(int phase, const std::optional<QString> &sub)
{
    const auto id = usable(sub);
    if (id && (phase == 1 || phase == 2))
        m_defaults.set(gesturePhasePrefix + *id, phase);
}

void OnboardingProgressStore::snapshotLatches(const QStringList &keys, const std::optional<QString> &sub)
{
    const auto id = usable(sub);
    if (!id)
        return;
    QVariantMap saved;
    for (const QString &key : keys) {
        // An unset key is left out of the map, since restoreLatches() takes absence as the
        // instruction to remove the key.
        if (m_defaults.contains(key))
            saved.insert(key, m_defaults.value(key));
    }
    m_defaults.set(latchesPrefix + *id, saved);
}

bool OnboardingProgressStore::restoreLatches(const QStringList &keys, const std::optional<QString> &sub)
{
    const auto id = usable(sub);
    if (!id)
        return false;
    const QString savedKey = latchesPrefix + *id;
    const QVariant stored = m_defaults.value(savedKey);
    // A value that is not a map counts as no saved set. A map without entries does count as one:
    // the answer is then true, although the listed keys are all removed.
    const bool exists = m_defaults.contains(savedKey) && stored.canConvert<QVariantMap>();
    const QVariantMap saved = exists ? stored.toMap() : QVariantMap();
    // These keys are shared between accounts, so one that the incoming account did not have must
    // go, or the previous account's value would carry over. With keys A and B and a saved set
    // holding only A, A is written and B is removed.
    for (const QString &key : keys) {
        if (saved.contains(key))
            m_defaults.set(key, saved.value(key));
        else
            m_defaults.remove(key);
    }
    return exists;
}

} // namespace quillstead
