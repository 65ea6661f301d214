#include "app/Services/Desktop/ExternalOpener.h"

#include "core/Services/Async/Async.h"
#include "core/Services/Config/SharedInstance.h"
#include "core/Services/Diagnostics/Logger.h"
#include "platform/Desktop/UrlOpener.h"

#include <QDesktopServices>

namespace quillstead {

ExternalOpener::ExternalOpener(QString urlOpener)
    : m_urlOpener(std::move(urlOpener))
{
}

bool ExternalOpener::open(const QUrl &url)
{
    if (!isWebLink(url))
        return QDesktopServices::openUrl(url);
    detach(openInBrowser(QPointer<ExternalOpener>(this), url, m_urlOpener), "ExternalOpener.openInBrowser");
    return true;
}

QCoro::Task<void> ExternalOpener::openInBrowser(QPointer<ExternalOpener> self, QUrl url, QString program)
{
    const UrlOpener::Outcome outcome = co_await UrlOpener::open(url, UrlOpener::answerLimit, program);
    if (!self)
        co_return;
    // A silent opener is most often one that stays with the browser it started: no word then.
    if (outcome != UrlOpener::Outcome::failed && outcome != UrlOpener::Outcome::missing)
        co_return;
    qCWarning(Log::app, "ExternalOpener: no browser opened a link to %s", qPrintable(url.host()));
    Q_EMIT self->webLinkNotOpened(url, outcome == UrlOpener::Outcome::missing);
}

ExternalOpener &ExternalOpener::shared()
{
    return SharedInstance<ExternalOpener>::get();
}

bool ExternalOpener::isWebLink(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == u"http" || scheme == u"https");
}

bool ExternalOpener::openWebLink(const QUrl &url)
{
    return isWebLink(url) && shared().open(url);
}

bool ExternalOpener::openFile(const QString &path)
{
    return !path.isEmpty() && shared().open(QUrl::fromLocalFile(path));
}

} // namespace quillstead
