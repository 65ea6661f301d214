/*
 * Passes links and files to the desktop through QDesktopServices; the static helpers check their
 * input, then call the virtual open() on the shared instance.
 */
#include "app/Main/Thread/ExternalOpener.h"

#include "core/Services/Config/SharedInstance.h"

#include <QDesktopServices>

namespace quillstead {

bool ExternalOpener::open(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

ExternalOpener &ExternalOpener::shared()
{
    return SharedInstance<ExternalOpener>::get();
}

bool ExternalOpener::isWebLink(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    // The host is required too, so "https:" alone is refused.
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
