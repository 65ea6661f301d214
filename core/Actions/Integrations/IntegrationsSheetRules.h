#pragma once

#include "core/Actions/Integrations/IntegrationsStatusParsing.h"

#include <QList>
#include <QString>

#include <chrono>
#include <optional>

namespace quillstead {

// What the integrations sheet knows of one provider's group.
struct IntegrationRowState
{
    enum class Kind { loaded, error, unknown, disconnected };
    Kind kind = Kind::unknown;
    QList<IntegrationsStatusParsing::AccountStatus> accounts; // loaded
    std::optional<QString> primaryKey;                        // loaded
    QString message;                                          // error

    static IntegrationRowState loaded(QList<IntegrationsStatusParsing::AccountStatus> accounts,
                                      std::optional<QString> primaryKey);
    static IntegrationRowState error(QString message);
    static IntegrationRowState unknown() { return {}; }
    static IntegrationRowState disconnected();

    bool hasAccounts() const { return kind == Kind::loaded && !accounts.isEmpty(); }
    bool operator==(const IntegrationRowState &) const = default;
};

// The integrations sheet's decisions, apart from its widgets and its polls. Pure.
namespace IntegrationsSheetRules {

// Defined in the source file: an inline QString is initialised at start by every file that includes this.
extern const QString timeoutText;
extern const QString disconnectFailedText;
extern const QString primaryFailedText;
extern const QString waitingText;

// A built-in attempt polls every 2 s for 120 s, then, after its time-out, every 10 s for 600 s more;
// a catalogue attempt reads at most 60 times, 2 s apart.
inline constexpr std::chrono::milliseconds quickInterval{2000};
inline constexpr std::chrono::milliseconds quickDeadline{120'000};
inline constexpr std::chrono::milliseconds slowInterval{10'000};
inline constexpr std::chrono::milliseconds slowDeadline{600'000};
inline constexpr std::chrono::milliseconds catalogueInterval{2000};
inline constexpr int catalogueReads = 60;

// At least one account: loaded with them and the answer's primary key; else disconnected. The
// answer's connected flag is not consulted.
IntegrationRowState stateOf(const QList<IntegrationsStatusParsing::AccountStatus> &accounts,
                            const std::optional<QString> &primaryKey);
// Disconnected, or loaded without accounts. Unknown, an error and no state at all do not.
bool needsConnect(const std::optional<IntegrationRowState> &state);
// "slack", "google", "microsoft" or "linear", exactly.
bool isBuiltIn(const QString &providerId);

enum class HeaderAction { none, spinner, cancel, connect };

// What a provider group shows below or beside its header.
struct GroupPlan
{
    HeaderAction header = HeaderAction::none;
    bool accounts = false;    // the account rows
    bool waitingLine = false; // "Finish in your browser…"
    bool errorText = false;   // the state's message, in red
    bool addAccount = false;  // "Add another account"

    bool operator==(const GroupPlan &) const = default;
};

// A built-in group: "Cancel" while an attempt runs from an error or no account; every loaded group
// offers another account, whatever the catalogue says.
GroupPlan builtInGroup(const IntegrationRowState &state, bool connecting);
// A catalogue group has no cancel (a spinner instead) and offers another account only when the
// entry is multi-account and an account is listed.
GroupPlan catalogueGroup(const IntegrationRowState &state, bool connecting, bool multiAccount);

// One account of a catalogue group. The chip and "Make primary" only with two or more accounts;
// the chip goes by the state's primary key alone, never the account's own flag.
struct CatalogueRow
{
    IntegrationsStatusParsing::AccountStatus account;
    bool primaryChip = false;
    bool showMakePrimary = false;

    bool operator==(const CatalogueRow &) const = default;
};
QList<CatalogueRow> catalogueRows(const IntegrationRowState &state);

// The label, else the account key.
QString accountName(const IntegrationsStatusParsing::AccountStatus &account);

// The directory sync after a finished attempt: none for Linear (and any non-directory provider);
// the account's key as selector when it has one, and as storage key too unless it is the primary or
// a legacy account.
struct DirectoryTarget
{
    std::optional<QString> selector;
    std::optional<QString> storageKey;

    bool operator==(const DirectoryTarget &) const = default;
};
std::optional<DirectoryTarget> directoryTarget(const QString &providerId,
                                               const std::optional<IntegrationsStatusParsing::AccountStatus> &account);

// The account of this attempt in an answer: the first carrying its connect id.
std::optional<IntegrationsStatusParsing::AccountStatus> attemptAccount(
    const QList<IntegrationsStatusParsing::AccountStatus> &accounts, const QString &connectId);

} // namespace IntegrationsSheetRules

} // namespace quillstead
