#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace quillstead {

// Defined in the source file: an inline QString is initialised at start by every file that includes this.
// Name of the account-change notification; AccountScope::notifier() emits changed() for it.
extern const QString quillsteadAccountChanged;

// Emits changed() whenever the bound account really changes. The signal is emitted on the thread
// that called bind() or clear(), before that call returns; observers that touch widgets connect
// with a queued connection to the main thread themselves.
class AccountScopeNotifier : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void changed();
};

// The account whose data the application shows and stores: the subject of the signed-in user's
// identity token, kept in the user defaults. Per-account folders and key suffixes are built from
// pathSegment(); every read goes to the user defaults, nothing is cached.
namespace AccountScope {

extern const QString DefaultsKey;
extern const QString UnscopedSegment;

// The bound identifier, or none.
std::optional<QString> currentId();
// The bound identifier, or "_unscoped" while none is bound.
QString pathSegment();
// Binds the identifier trimmed of white space; a blank identifier, or one that cannot be a single
// folder name (see isUsableSegment), changes nothing. Posts the notification when the bound
// identifier changes.
void bind(const QString &id);
// Unbinds; posts the notification when an account was bound.
void clear();

// The identifier comes from a token claim nobody verified and becomes a folder name and a key
// suffix: it must be one path segment. Empty, ".", "..", or containing "/", a backslash or NUL is refused.
// Attachment ids that become file names are held to the same rule.
bool isUsableSegment(const QString &id);

// A per-account user-defaults key: "<base>.<id>" with the identifier trimmed of white space, or the
// base alone when the identifier is absent or blank.
QString scopedKey(const QString &base, const std::optional<QString> &accountId);

AccountScopeNotifier &notifier();

} // namespace AccountScope

} // namespace quillstead
