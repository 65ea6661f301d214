/*
 * Turns vault calls into state the panel can draw: each operation suspends on the service, stores
 * the outcome in the members and emits changed(), so a listener rereads the getters. Logins are
 * read before the activity, and a failed read of the logins ends the load there. Exceptions from
 * the service calls end here as text or are dropped. Because the model can be destroyed while a
 * call is suspended, members are touched after a co_await only once a QPointer to the model has
 * been checked.
 */
#include "app/Settings/Panels/VaultPanelModel.h"

#include <QPointer>

namespace quillstead {

QCoro::Task<void> LiveVaultPanelService::save(QString site, QString username, QString password,
                                              std::optional<QString> totpSecret)
{
    return m_client.put(std::move(site), std::move(username), std::move(password), std::move(totpSecret));
}

QString VaultPanelCopy::failureText(const std::exception_ptr &failure, const QString &fallback)
{
    try {
        std::rethrow_exception(failure);
    } catch (const VaultClient::ClientError &error) {
        return error.errorDescription().value_or(fallback);
    } catch (...) {
        return fallback;
    }
}

namespace {

// With a client description "Not allowed." and the lead "Couldn't save the login for example.com."
// the result is both joined by a space. A client error without a description falls out of the
// handler to `fallback`, as any other exception does. `failure` must hold an exception, since
// rethrowing a null pointer is undefined.
QString failedFor(const QString &lead, const std::exception_ptr &failure, const QString &fallback)
{
    try {
        std::rethrow_exception(failure);
    } catch (const VaultClient::ClientError &error) {
        if (const std::optional<QString> why = error.errorDescription())
            return lead + u' ' + *why;
    } catch (...) {
    }
    return fallback;
}

} // namespace

QString VaultPanelCopy::saveFailedFor(const QString &site, const std::exception_ptr &failure)
{
    return failedFor(QStringLiteral("Couldn't save the login for ") + site + u'.', failure, saveFailed);
}

QString VaultPanelCopy::removeFailedFor(const QString &site, const std::exception_ptr &failure)
{
    return failedFor(QStringLiteral("Couldn't remove the login for ") + site + u'.', failure, removeFailed);
}

VaultPanelModel::VaultPanelModel(VaultPanelService &service, QObject *parent)
    : QObject(parent)
    , m_service(service)
{
}

QCoro::Task<void> VaultPanelModel::refresh()
{
    return reload(false);
}

QCoro::Task<void> VaultPanelModel::reload(bool keepRemovalError)
{
    const QPointer<VaultPanelModel> self(this);
    m_loading = true;
    m_error.reset();
    if (!keepRemovalError)
        m_removalError.reset();
    Q_EMIT changed();
    VaultPanelService &service = m_service;
    std::optional<QList<VaultSite>> sites;
    std::exception_ptr failure;
    try {
        sites = co_await service.list();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // list() either filled `sites` or threw, so `failure` is set here. The earlier m_sites stay in
    // place behind the error.
    if (!sites) {
        m_error = VaultPanelCopy::failureText(failure, VaultPanelCopy::loadFailed);
        m_loading = false;
        Q_EMIT changed();
        co_return;
    }
    // Announced while m_loading is still true, so the logins appear without waiting for the
    // activity.
    m_sites = std::move(*sites);
    Q_EMIT changed();
    std::optional<QList<VaultAuditEntry>> entries;
    try {
        entries = co_await service.audit();
    } catch (...) {
    }
    if (!self)
        co_return;
    if (entries)
        m_auditEntries = std::move(*entries);
    m_loading = false;
    Q_EMIT changed();
}

QCoro::Task<std::optional<QString>> VaultPanelModel::add(QString site, QString username, QString password,
                                                         std::optional<QString> totpSecret)
{
    const QPointer<VaultPanelModel> self(this);
    // `site` is moved into the request below, and the failure text still needs the name.
    const QString named = site;
    std::exception_ptr failure;
    try {
        co_await m_service.save(std::move(site), std::move(username), std::move(password), std::move(totpSecret));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        co_return VaultPanelCopy::saveFailedFor(named, failure);
    // The login is stored by now, so a failing reload shows up in m_error and the caller still
    // gets nothing.
    if (self)
        co_await refresh();
    co_return std::nullopt;
}

QCoro::Task<void> VaultPanelModel::remove(QString site)
{
    const QPointer<VaultPanelModel> self(this);
    m_pendingSite = site;
    Q_EMIT changed();
    std::exception_ptr failure;
    try {
        co_await m_service.remove(site);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (!failure) {
        m_sites.removeIf([&site](const VaultSite &stored) { return stored.site == site; });
        m_removalError.reset();
    } else {
        // The reload clears the load error first: the removal's own line outlives it.
        m_removalError = VaultPanelCopy::removeFailedFor(site, failure);
        // Awaited outside the handler above, because C++ forbids co_await inside a catch block.
        // The site stays pending until this reload ends.
        co_await reload(true);
        if (!self)
            co_return;
    }
    m_pendingSite.reset();
    Q_EMIT changed();
}

} // namespace quillstead
