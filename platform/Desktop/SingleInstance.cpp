#include "platform/Desktop/SingleInstance.h"

#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

namespace quillstead {

namespace {
// A message is one line of UTF-8; a later instance gets this long to deliver its lines.
constexpr qint64 maxMessageBytes = 64 * 1024;
}

SingleInstance::SingleInstance(QString socketPath, QObject *parent)
    : QObject(parent)
    , m_socketPath(std::move(socketPath))
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server.nextPendingConnection())
            readClient(socket);
    });
}

QString SingleInstance::defaultSocketPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir(folder).filePath(QStringLiteral("quillstead.sock"));
}

bool SingleInstance::listenOrForward(const QStringList &messages, int timeoutMs)
{
    // Ask first: listening with access options would replace a running instance's socket.
    if (forward(messages, timeoutMs))
        return false;
    // Nobody answers: whatever is at the path is left from a run that ended.
    QLocalServer::removeServer(m_socketPath);
    return m_server.listen(m_socketPath);
}

bool SingleInstance::forward(const QStringList &messages, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    for (const QString &message : messages) {
        if (message.contains(QLatin1Char('\n')))
            continue;
        socket.write(message.toUtf8() + '\n');
    }
    socket.flush();
    socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}

void SingleInstance::readClient(QLocalSocket *socket)
{
    socket->setParent(this);
    const auto drain = [this, socket] {
        while (socket->canReadLine())
            Q_EMIT messageReceived(QString::fromUtf8(socket->readLine()).chopped(1));
        if (socket->bytesAvailable() > maxMessageBytes)
            socket->abort();
    };
    connect(socket, &QLocalSocket::readyRead, socket, drain);
    connect(socket, &QLocalSocket::disconnected, socket, [socket, drain] {
        drain();
        socket->deleteLater();
    });
    drain(); // lines that arrived before the connections
}

} // namespace quillstead
