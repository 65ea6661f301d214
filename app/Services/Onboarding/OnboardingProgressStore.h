#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace quillstead {

class Defaults;

namespace OnboardingProgressCopy {

// Said with the notice of the damaged settings file when onboarding runs again because of it.
inline const QString setUpAgain = QStringLiteral("Ondi couldn't tell whether you had finished setting up on this "
                                                 "computer, so it takes you through setup again.");

} // namespace OnboardingProgressCopy

// The onboarding progress of each account on this computer, in the user defaults: completion, the
// last resumable step, the practice phase, and a saved copy of the account's latches (device-wide
// keys that belong to one account). Every operation takes the account id trimmed; an absent or
// blank id makes it do nothing and read as false or none. Never reports an error.
class OnboardingProgressStore
{
public:
    explicit OnboardingProgressStore(Defaults &defaults);

    // When the settings file was found damaged and its record of the account is gone, the account's
    // chat history on this computer says it finished (recorded so again); without it onboarding runs
    // again and the damaged file's notice says why. Decided once per account.
    bool isCompleted(const std::optional<QString> &sub);
    // Also forgets the last step and the practice phase.
    void markCompleted(const std::optional<QString> &sub);
    // Moves the account-less flag of an older version to the bound account (only when signed in and
    // the flag was true); the old key goes in every case.
    void migrateLegacy(const std::optional<QString> &boundSub, bool isSignedIn);

    std::optional<QString> lastStep(const std::optional<QString> &sub) const;
    void recordStep(const QString &name, const std::optional<QString> &sub);
    // 1 or 2; none for anything else.
    std::optional<int> gesturePhase(const std::optional<QString> &sub) const;
    // Phases other than 1 and 2 change nothing.
    void recordGesturePhase(int phase, const std::optional<QString> &sub);

    // Saves the keys that have values (an empty set too, replacing an earlier one).
    void snapshotLatches(const QStringList &keys, const std::optional<QString> &sub);
    // Puts saved values back and removes the listed keys without one; without a saved set removes
    // them all and answers false. The saved set stays.
    bool restoreLatches(const QStringList &keys, const std::optional<QString> &sub);

private:
    static std::optional<QString> usable(const std::optional<QString> &sub);
    bool completedBeforeTheSettingsWereLost(const QString &id);

    Defaults &m_defaults;
    QHash<QString, bool> m_recovered; // by account: what the damaged settings' loss was decided to be
};

} // namespace quillstead
