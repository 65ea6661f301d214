/*
 * Sends one HTTP request over a socket of its own and presents the answer as a QNetworkReply. The
 * constructor builds the request bytes and queues begin(), which connects; send() writes once the
 * connection, or for https the encryption, stands. Arriving bytes go through m_reader, and
 * deliver() turns its progress into attributes, headers, body and signals. Success, failure,
 * timeout and abort all end in finish(), whose first call wins. Slots may abort or delete the
 * reply during a signal, so deliver() checks for both after each one.
 */
#include "modules/network/OneShotReply.h"

#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>

namespace quillstead {

namespace {

bool named(const QByteArray &header, const char *name)
{
    return header.compare(name, Qt::CaseInsensitive) == 0;
}

// Fields this reply writes itself: the connection is its own, and so is the body's framing.
bool ownField(const QByteArray &name)
{
    for (const char *own : {"Host", "Connection", "Keep-Alive", "Content-Length", "Transfer-Encoding"}) {
        if (named(name, own))
            return true;
    }
    return false;
}

bool hasField(const NetworkModule::Headers &headers, const char *name)
{
    return std::any_of(headers.begin(), headers.end(), [&](const auto &pair) { return named(pair.first, name); });
}

QByteArray requestBytes(const QUrl &url, const QByteArray &method, const NetworkModule::Headers &headers,
                        const QByteArray &body)
{
    // An empty path becomes "/", and "?q=1" becomes "/?q=1"; the fragment is not sent.
    QByteArray target = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (!target.startsWith('/'))
        target.prepend('/');
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    // QUrl gives an IPv6 host without its brackets, which the Host field needs to keep the port
    // apart.
    if (host.contains(':'))
        host = '[' + host + ']';
    const int defaultPort = url.scheme() == QLatin1String("https") ? 443 : 80;
    // Only an unusual port is named: http on 8080 gives "host:8080", http on 80 just "host".
    if (url.port(defaultPort) != defaultPort)
        host += ':' + QByteArray::number(url.port());

    QByteArray bytes = method + ' ' + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    for (const auto &[name, value] : headers) {
        if (!ownField(name))
            bytes += name + ": " + value + "\r\n";
    }
    // What Qt's own requests carried, so that peers see the same request either way.
    if (!hasField(headers, "User-Agent"))
        bytes += "User-Agent: Mozilla/5.0\r\n";
    if (!body.isEmpty() && !hasField(headers, "Content-Type"))
        bytes += "Content-Type: application/x-www-form-urlencoded\r\n";
    // A POST, PUT or PATCH states its length even when empty, as 0; a GET without a body sends no
    // such field.
    if (!body.isEmpty() || method == "POST" || method == "PUT" || method == "PATCH")
        bytes += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    bytes += "Connection: close\r\n\r\n";
    bytes += body;
    return bytes;
}

// Qt's own reading of a socket's failure, as its HTTP channel reports it.
QNetworkReply::NetworkError networkErrorOf(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return QNetworkReply::ConnectionRefusedError;
    case QAbstractSocket::RemoteHostClosedError:
        return QNetworkReply::RemoteHostClosedError;
    case QAbstractSocket::HostNotFoundError:
        return QNetworkReply::HostNotFoundError;
    case QAbstractSocket::SocketTimeoutError:
        return QNetworkReply::TimeoutError;
    case QAbstractSocket::SslHandshakeFailedError:
        return QNetworkReply::SslHandshakeFailedError;
    case QAbstractSocket::ProxyConnectionRefusedError:
        return QNetworkReply::ProxyConnectionRefusedError;
    case QAbstractSocket::ProxyConnectionClosedError:
        return QNetworkReply::ProxyConnectionClosedError;
    case QAbstractSocket::ProxyConnectionTimeoutError:
        return QNetworkReply::ProxyTimeoutError;
    case QAbstractSocket::ProxyNotFoundError:
        return QNetworkReply::ProxyNotFoundError;
    case QAbstractSocket::ProxyAuthenticationRequiredError:
        return QNetworkReply::ProxyAuthenticationRequiredError;
    case QAbstractSocket::ProxyProtocolError:
        return QNetworkReply::UnknownProxyError;
    // The socket's own text still reaches the caller through finish(), so the detail is not lost
    // here.
    default:
        return QNetworkReply::UnknownNetworkError;
    }
}

} // namespace

OneShotReply::OneShotReply(const QUrl &url, const QByteArray &method, const NetworkModule::Headers &headers,
                           const QByteArray &body, int transferTimeoutMs, QObject *parent)
    : QNetworkReply(parent)
    , m_request(requestBytes(url, method, headers, body))
    , m_transferTimeoutMs(transferTimeoutMs)
    , m_reader(method == "HEAD")
{
    // This object is not what gets sent; it lets request() answer as it does for other replies.
    // The bytes to send are already in m_request.
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CustomVerbAttribute, method);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    setRequest(request);
    setUrl(url);
    setOperation(QNetworkAccessManager::CustomOperation);
    // QIODevice refuses reads until it is open.
    open(QIODevice::ReadOnly);

    m_idle.setSingleShot(true);
    connect(&m_idle, &QTimer::timeout, this,
            [this] { finish(TimeoutError, QStringLiteral("no data within %1 ms").arg(m_transferTimeoutMs)); });
    // Queued, so even a bad URL is reported by signals the caller can catch. The call is dropped
    // if the reply is deleted first.
    QMetaObject::invokeMethod(this, &OneShotReply::begin, Qt::QueuedConnection);
}

OneShotReply::~OneShotReply() = default;

void OneShotReply::begin()
{
    // abort() may have come before the event loop got here.
    if (isFinished())
        return;
    const QUrl target = url();
    const QString scheme = target.scheme();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        finish(ProtocolUnknownError, QStringLiteral("Protocol \"%1\" is unknown").arg(scheme));
        return;
    }
    if (target.host().isEmpty()) {
        finish(HostNotFoundError, QStringLiteral("the URL names no host"));
        return;
    }
    const bool secure = scheme == QLatin1String("https");
    if (secure && !QSslSocket::supportsSsl()) {
        finish(UnknownNetworkError, QStringLiteral("TLS is not available on this system"));
        return;
    }
    QSslSocket *tls = secure ? new QSslSocket(this) : nullptr;
    m_socket = tls ? static_cast<QAbstractSocket *>(tls) : new QTcpSocket(this);
    connect(m_socket, &QAbstractSocket::connected, this, [this] {
        // Without it the last small segment of a large request waits for the peer's delayed ACK.
        m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        stillActive();
        // For TLS this signal means only that TCP is connected; the request waits for encrypted()
        // below.
        if (!qobject_cast<QSslSocket *>(m_socket))
            send();
    });
    connect(m_socket, &QAbstractSocket::readyRead, this, &OneShotReply::readArrived);
    connect(m_socket, &QAbstractSocket::bytesWritten, this, &OneShotReply::stillActive);
    connect(m_socket, &QAbstractSocket::errorOccurred, this, &OneShotReply::socketFailed);
    connect(m_socket, &QAbstractSocket::disconnected, this, &OneShotReply::connectionEnded);
    // Started before connecting, so name lookup, connection and handshake count against the limit
    // too.
    if (m_transferTimeoutMs > 0)
        m_idle.start(m_transferTimeoutMs);

    const quint16 port = quint16(target.port(secure ? 443 : 80));
    const QString host = target.host(QUrl::FullyEncoded);
    if (tls) {
        QSslConfiguration configuration = tls->sslConfiguration();
        // Offers HTTP/1.1 alone during the handshake, because m_reader cannot parse HTTP/2.
        configuration.setAllowedNextProtocols({QSslConfiguration::NextProtocolHttp1_1});
        tls->setSslConfiguration(configuration);
        // Nothing here ignores sslErrors, so a certificate that fails verification ends in
        // socketFailed() before the request is written.
        connect(tls, &QSslSocket::encrypted, this, [this] {
            setAttribute(QNetworkRequest::ConnectionEncryptedAttribute, true);
            stillActive();
            send();
        });
        tls->connectToHostEncrypted(host, port); // verifies the peer against `host`, which it also sends as SNI
    } else {
        m_socket->connectToHost(host, port);
    }
}

void OneShotReply::send()
{
    if (isFinished() || m_requestSent)
        return;
    // Set before the write, so that requestSent() is already true when the first byte might leave.
    m_requestSent = true;
    m_socket->write(std::exchange(m_request, {}));
}

void OneShotReply::stillActive()
{
    // Starting a running timer restarts it: this bounds the silence between two signs of life, not
    // the whole transfer.
    if (m_transferTimeoutMs > 0 && !isFinished())
        m_idle.start(m_transferTimeoutMs);
}

void OneShotReply::readArrived()
{
    if (isFinished())
        return;
    stillActive();
    m_reader.feed(m_socket->readAll());
    deliver();
}

void OneShotReply::socketFailed()
{
    if (isFinished())
        return;
    // A close by the peer is an error to the socket but may be the proper end of the body, so the
    // reader decides.
    if (m_socket->error() == QAbstractSocket::RemoteHostClosedError) {
        connectionEnded();
        return;
    }
    finish(networkErrorOf(m_socket->error()), m_socket->errorString());
}

void OneShotReply::connectionEnded()
{
    if (isFinished())
        return;
    // Picks up bytes still held by the socket before end() settles the result. After end() the
    // reader no longer waits for input, so deliver() does not leave the reply open.
    m_reader.feed(m_socket->readAll());
    m_reader.end();
    deliver();
}

void OneShotReply::deliver()
{
    // A guarded pointer, since `this` may be gone after a signal; `alive` is tested first because
    // isFinished() needs a living object.
    const QPointer<OneShotReply> alive(this);
    const auto goneOrDone = [&] { return !alive || isFinished(); };
    const qint64 total = m_reader.declaredLength().value_or(-1);
    if (m_reader.hasHead() && !m_headDelivered) {
        m_headDelivered = true;
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, m_reader.status());
        setAttribute(QNetworkRequest::HttpReasonPhraseAttribute, m_reader.reason());
        // One value a name, as Qt's replies give them: repeats joined, cookies one a line.
        QList<QByteArray> names;
        // "Vary: A" and "vary: B" become one Vary with "A, B". The lower-case key finds the
        // repeat, while `names` keeps the first spelling and the order. Cookies are parted by
        // newlines since their dates may contain commas.
        QHash<QByteArray, QByteArray> values;
        for (const auto &[name, value] : m_reader.headers()) {
            const QByteArray key = name.toLower();
            if (!values.contains(key)) {
                names.append(name);
                values.insert(key, value);
            } else {
                values[key] += (key == "set-cookie" ? "\n" : ", ") + value;
            }
        }
        for (const QByteArray &name : std::as_const(names))
            setRawHeader(name, values.value(name.toLower()));
        Q_EMIT metaDataChanged();
        if (goneOrDone())
            return;
        // A declared length is known before any of the body: a bound on it can stop here.
        if (total > 0) {
            Q_EMIT downloadProgress(0, total);
            if (goneOrDone())
                return;
        }
    }
    const QByteArray piece = m_reader.takeBody();
    if (!piece.isEmpty()) {
        // When everything was read, the new piece replaces the buffer; otherwise it goes behind
        // the unread bytes, and m_bodyRead still points at the first of them.
        if (m_bodyRead == m_body.size()) {
            m_body = piece;
            m_bodyRead = 0;
        } else {
            m_body.append(piece);
        }
        m_received += piece.size();
        Q_EMIT readyRead();
        if (goneOrDone())
            return;
        Q_EMIT downloadProgress(m_received, total);
        if (goneOrDone())
            return;
    }
    // Looked at after the body was handed on, so the last bytes are announced before finished(),
    // and those that came before a failure are not lost.
    switch (m_reader.state()) {
    case HttpResponseReader::State::reading:
        break;
    case HttpResponseReader::State::complete:
        finish(NoError, {});
        break;
    case HttpResponseReader::State::malformed:
        finish(ProtocolFailure, m_reader.failure());
        break;
    case HttpResponseReader::State::cutShort:
        finish(RemoteHostClosedError, m_reader.failure());
        break;
    }
}

void OneShotReply::finish(NetworkError error, const QString &text)
{
    if (isFinished())
        return;
    m_idle.stop();
    if (m_socket) {
        // Disconnected first, because abort() can emit disconnected() at once and bring
        // connectionEnded() in during the shutdown.
        m_socket->disconnect(this);
        m_socket->abort();
    }
    if (error != NoError)
        setError(error, text);
    // Set before the signals, so slots see isFinished() as true and an abort() from one of them
    // does nothing.
    setFinished(true);
    const QPointer<OneShotReply> alive(this);
    if (error != NoError)
        Q_EMIT errorOccurred(error);
    if (alive)
        Q_EMIT readChannelFinished();
    if (alive)
        Q_EMIT finished();
}

void OneShotReply::abort()
{
    finish(OperationCanceledError, QStringLiteral("Operation canceled"));
}

qint64 OneShotReply::bytesAvailable() const
{
    // The base class counts what QIODevice has already pulled into its own buffer; the rest still
    // lies in m_body.
    return QNetworkReply::bytesAvailable() + (m_body.size() - m_bodyRead);
}

qint64 OneShotReply::readData(char *data, qint64 maxSize)
{
    const qint64 count = std::min<qint64>(maxSize, m_body.size() - m_bodyRead);
    // 0 tells QIODevice that more may come, -1 that nothing will. finish() leaves m_body alone, so
    // unread bytes can still be read after finished().
    if (count <= 0)
        return isFinished() ? -1 : 0;
    memcpy(data, m_body.constData() + m_bodyRead, size_t(count));
    m_bodyRead += count;
    // With 10 bytes held and 4 read, a request for 100 gives 6, empties the buffer and starts
    // again at 0.
    if (m_bodyRead == m_body.size()) {
        m_body.clear();
        m_bodyRead = 0;
    }
    return count;
}

} // namespace quillstead
