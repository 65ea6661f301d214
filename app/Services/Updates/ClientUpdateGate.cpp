#include "app/Services/Updates/ClientUpdateGate.h"

#include "app/Services/Updates/UpdateService.h"
#include "core/Services/Config/SharedInstance.h"
#include "core/Services/Diagnostics/AppVersion.h"
#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/Http/BackendHTTP.h"
#include "core/Services/Http/ClientUpdate.h"

#include <QCoreApplication>

namespace quillstead {

ClientUpdateGate &ClientUpdateGate::shared()
{
    return SharedInstance<ClientUpdateGate>::get();
}

void ClientUpdateGate::markRequired()
{
    if (m_required)
        return;
    m_required = true;
    qCInfo(Log::updates, "client update required by the backend");
    Q_EMIT requiredChanged();
    UpdateService &updates = UpdateService::shared();
    if (updates.hasPendingInstall())
        updates.tryInstall();
    else
        updates.controller().checkForUpdatesInBackground();
}

std::optional<QString> ClientUpdateGate::clientHeaderValue()
{
    return ClientVersionHeader::value(QStringLiteral("linux"), AppVersion::buildNumber());
}

void ClientUpdateGate::configureBackendHTTP()
{
    BackendHTTP::shared().configure(clientHeaderValue(), [] {
        // Any thread: only hand the work to the main thread.
        if (auto *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app, [] { ClientUpdateGate::shared().markRequired(); }, Qt::QueuedConnection);
    });
}

std::optional<QUrl> ClientUpdateGate::downloadURL()
{
    const QString text = QStringLiteral(QUILLSTEAD_DOWNLOAD_URL).trimmed();
    const QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    return url;
}

} // namespace quillstead
