#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

namespace quillstead {

// Hands links and files to the desktop's default applications. A web link goes through the desktop's
// URL opener, which tells whether a browser took it: when none did, webLinkNotOpened says so, so the
// window can offer the link to copy instead of doing nothing. Tests install a recording one through
// SharedInstance<ExternalOpener>::ScopedOverride.
class ExternalOpener : public QObject
{
    Q_OBJECT
public:
    // `urlOpener`: the program web links are handed to (xdg-open; tests pass one that fails).
    explicit ExternalOpener(QString urlOpener = QStringLiteral("xdg-open"));

    // True when the link or file was handed over; a web link's outcome comes later.
    virtual bool open(const QUrl &url);

    static ExternalOpener &shared();

    // Only http and https links leave the application; any other scheme does nothing.
    static bool isWebLink(const QUrl &url);
    static bool openWebLink(const QUrl &url);
    static bool openFile(const QString &path);

Q_SIGNALS:
    // No browser opened `url`: the opener failed (no browser, no handler) or there is none.
    void webLinkNotOpened(const QUrl &url, bool noOpener);

private:
    static QCoro::Task<void> openInBrowser(QPointer<ExternalOpener> self, QUrl url, QString program);

    QString m_urlOpener;
};

} // namespace quillstead
