#pragma once

// The vault tab's state and operations apart from its widgets: the stored logins and the vault's
// activity as the backend last listed them, the load error, and the site whose removal is in
// flight. Nothing changes before the server answered. A password passes through add() into the one
// save request and is kept nowhere. Main thread.

#include "core/Actions/Integrations/VaultClient.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace quillstead {

// The vault calls of the panel. Each throws VaultClient::ClientError or another failure.
class VaultPanelService
{
public:
    virtual ~VaultPanelService() = default;
    virtual QCoro::Task<QList<VaultSite>> list() = 0;
    virtual QCoro::Task<QList<VaultAuditEntry>> audit() = 0;
    // The secrets travel in this request's body only.
    virtual QCoro::Task<void> save(QString site, QString username, QString password, std::optional<QString> totpSecret)
        = 0;
    virtual QCoro::Task<void> remove(QString site) = 0;
};

// The panel's calls through the application's vault client.
class LiveVaultPanelService final : public VaultPanelService
{
public:
    explicit LiveVaultPanelService(VaultClient &client)
        : m_client(client)
    {
    }
    QCoro::Task<QList<VaultSite>> list() override { return m_client.list(); }
    QCoro::Task<QList<VaultAuditEntry>> audit() override { return m_client.audit(); }
    QCoro::Task<void> save(QString site, QString username, QString password,
                           std::optional<QString> totpSecret) override;
    QCoro::Task<void> remove(QString site) override { return m_client.remove(std::move(site)); }

private:
    VaultClient &m_client;
};

namespace VaultPanelCopy {

inline const QString loadFailed = QStringLiteral("Something went wrong. Try again.");
inline const QString saveFailed = QStringLiteral("Couldn't save the login. Try again.");
inline const QString removeFailed = QStringLiteral("Couldn't remove the login. Try again.");

// The client's own words for its failures, else `fallback`.
QString failureText(const std::exception_ptr &failure, const QString &fallback);
// A failed save or removal of the login for `site`: what failed, then the client's words for why;
// `saveFailed` or `removeFailed` for any other failure.
QString saveFailedFor(const QString &site, const std::exception_ptr &failure);
QString removeFailedFor(const QString &site, const std::exception_ptr &failure);

} // namespace VaultPanelCopy

class VaultPanelModel final : public QObject
{
    Q_OBJECT
public:
    // `service` outlives the model.
    explicit VaultPanelModel(VaultPanelService &service, QObject *parent = nullptr);

    const QList<VaultSite> &sites() const { return m_sites; }
    const QList<VaultAuditEntry> &auditEntries() const { return m_auditEntries; }
    bool loading() const { return m_loading; }
    // The last failed load of the logins; while set the panel shows it in place of the list.
    const std::optional<QString> &error() const { return m_error; }
    // The last failed removal, kept past the reload that follows it and cleared by the next refresh
    // or a successful removal.
    const std::optional<QString> &removalError() const { return m_removalError; }
    const std::optional<QString> &pendingSite() const { return m_pendingSite; }

    // The logins, then the activity (a failed activity load keeps the earlier entries, silently).
    QCoro::Task<void> refresh();
    // Nothing when stored (the panel has reloaded by then), else the text for the add-login sheet.
    QCoro::Task<std::optional<QString>> add(QString site, QString username, QString password,
                                            std::optional<QString> totpSecret);
    QCoro::Task<void> remove(QString site);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> reload(bool keepRemovalError);

    VaultPanelService &m_service;
    QList<VaultSite> m_sites;
    QList<VaultAuditEntry> m_auditEntries;
    bool m_loading = false;
    std::optional<QString> m_error;
    std::optional<QString> m_removalError;
    std::optional<QString> m_pendingSite;
};

} // namespace quillstead
