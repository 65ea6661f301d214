/*
 * Builds the permissions dialog for a host, passes it the connected callback, ties the closed
 * callback to its finish and opens it without blocking.
 */
#include "app/Main/MessagesConnectSheet.h"

#include "app/Onboarding/IMessagePermissionsSheet.h"

#include <QDialog>

namespace quillstead {

MessagesConnectSheet::MessagesConnectSheet(IMessagePermissions &permissions, Clock &clock)
    : m_permissions(permissions)
    , m_clock(clock)
{
}

void MessagesConnectSheet::present(QWidget *host, std::function<void()> onConnected, std::function<void()> onClosed)
{
    QDialog *dialog = makeIMessagePermissionsDialog(host, m_permissions, m_clock, std::move(onConnected));
    // Connected before open(), and finished covers both accepting and rejecting.
    QObject::connect(dialog, &QDialog::finished, dialog, [onClosed = std::move(onClosed)] {
        if (onClosed)
            onClosed();
    });
    dialog->open();
}

} // namespace quillstead
