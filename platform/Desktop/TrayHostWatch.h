#pragma once

#include "platform/Desktop/XEmbedTrayWatch.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace quillstead {

// Whether the desktop has a tray host, followed as hosts come and go (a panel that starts after the
// application, quits or restarts): a StatusNotifier host behind the session bus's
// org.kde.StatusNotifierWatcher, or on X11 an XEmbed tray. The watcher is asked asynchronously with a
// time limit, so a silent one reads as no host and nothing waits on it. GUI thread.
class TrayHostWatch : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds answerLimit{1000};
    static inline const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
    static inline const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");

    // The desktop's own: the session bus, and the X server's tray selection where the application
    // draws through X11.
    static TrayHostWatch *forDesktop(QObject *parent = nullptr);

    // `xembedTray` follows the X server's tray; none where the application does not draw through X11.
    TrayHostWatch(QDBusConnection bus, std::unique_ptr<XEmbedTrayWatch> xembedTray, QObject *parent = nullptr);

    // None until the watcher has answered (or an XEmbed tray was seen).
    std::optional<bool> isAvailable() const;

Q_SIGNALS:
    // Each change of isAvailable(), the first answer included.
    void availabilityChanged(bool available);

private Q_SLOTS:
    void hostsChanged();

private:
    void askWatcher();
    void watcherAnswered(quint64 question, bool hostRegistered);
    void publish();

    QDBusConnection m_bus;
    std::unique_ptr<XEmbedTrayWatch> m_xembedTray;
    std::optional<bool> m_statusNotifierHost; // none until the watcher's first answer
    quint64 m_question = 0;                   // a later question's answer replaces an earlier one's
    std::optional<bool> m_published;
};

} // namespace quillstead
