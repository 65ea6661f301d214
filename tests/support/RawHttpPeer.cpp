#include "tests/support/RawHttpPeer.h"

#include <QSslSocket>
#include <QTimer>

#include <memory>

namespace quillstead::test {

QByteArray RawHttpPeer::Request::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

RawHttpPeer::RawHttpPeer()
{
    listen(QHostAddress::LocalHost);
}

RawHttpPeer::RawHttpPeer(const QSslCertificate &certificate, const QSslKey &key)
    : m_tls(std::make_pair(certificate, key))
{
    listen(QHostAddress::LocalHost);
}

RawHttpPeer::~RawHttpPeer()
{
    close();
}

void RawHttpPeer::answer(std::vector<Answer> answers)
{
    m_answers = std::move(answers);
    m_next = 0;
}

QUrl RawHttpPeer::url(const QString &path, const QString &host) const
{
    return QUrl(QStringLiteral("%1://%2:%3%4").arg(m_tls ? "https" : "http", host).arg(serverPort()).arg(path));
}

struct RawHttpPeer::Connection
{
    QTcpSocket *socket = nullptr;
    QByteArray buffer;
    bool answered = false;
};

void RawHttpPeer::incomingConnection(qintptr descriptor)
{
    QTcpSocket *socket = m_tls ? new QSslSocket(this) : new QTcpSocket(this); // parent: this
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    ++m_opened;
    auto connection = std::make_shared<Connection>();
    connection->socket = socket;
    connect(socket, &QTcpSocket::readyRead, this, [this, connection] { readFrom(*connection); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        ++m_closed;
        socket->deleteLater();
    });
    if (auto *tls = qobject_cast<QSslSocket *>(socket)) {
        tls->setLocalCertificate(m_tls->first);
        tls->setPrivateKey(m_tls->second);
        tls->startServerEncryption();
    }
}

void RawHttpPeer::readFrom(Connection &connection)
{
    connection.buffer += connection.socket->readAll();
    if (connection.answered)
        return;
    const qsizetype headEnd = connection.buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;
    const QList<QByteArray> lines = connection.buffer.left(headEnd).split('\n');
    Request request;
    const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
    request.method = start.value(0);
    request.target = start.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.append({lines[i].left(colon), lines[i].mid(colon + 1).trimmed()});
    }
    const qsizetype length = request.header("Content-Length").toLongLong();
    if (connection.buffer.size() < headEnd + 4 + length)
        return; // the body is still on its way
    request.body = connection.buffer.mid(headEnd + 4, length);
    m_requests.push_back(request);
    connection.answered = true;
    const Answer answer = m_answers.at(std::min(m_next, m_answers.size() - 1));
    ++m_next;
    play(connection.socket, answer, 0);
}

void RawHttpPeer::play(QTcpSocket *socket, Answer answer, size_t next)
{
    if (next == answer.pieces.size()) {
        if (answer.closeAfter)
            socket->disconnectFromHost();
        return;
    }
    const auto write = [this, socket, answer, next] {
        socket->write(answer.pieces[next].bytes);
        play(socket, answer, next + 1);
    };
    if (answer.pieces[next].pauseBefore.count() > 0)
        QTimer::singleShot(answer.pieces[next].pauseBefore, socket, write);
    else
        write();
}

} // namespace quillstead::test
