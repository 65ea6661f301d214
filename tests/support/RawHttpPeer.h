#pragma once

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>
#include <QUrl>

#include <chrono>
#include <optional>
#include <vector>

class QTcpSocket;

namespace quillstead::test {

// A loopback peer that writes its answers byte for byte, on the test's own thread (the client's
// event loop runs it): what cpp-httplib will not do, such as closing after a request without a byte
// of answer, a broken head, a chunk that lies, a stall. Each request, once it has all arrived, takes
// the next answer given (the last one repeats). With a certificate and key it speaks TLS.
class RawHttpPeer : public QTcpServer
{
public:
    struct Piece
    {
        QByteArray bytes;
        std::chrono::milliseconds pauseBefore{0};
    };
    struct Answer
    {
        std::vector<Piece> pieces; // none: the connection closes without a byte
        bool closeAfter = true;    // false: held open until the peer goes
    };
    struct Request
    {
        QByteArray method;
        QByteArray target;
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;

        QByteArray header(const QByteArray &name) const;
    };

    RawHttpPeer();
    RawHttpPeer(const QSslCertificate &certificate, const QSslKey &key);
    ~RawHttpPeer() override;

    void answer(std::vector<Answer> answers);
    static Answer closeAtOnce() { return {}; }
    static Answer whole(const QByteArray &bytes) { return {{{bytes}}}; }

    QUrl url(const QString &path = QStringLiteral("/"), const QString &host = QStringLiteral("127.0.0.1")) const;
    const std::vector<Request> &requests() const { return m_requests; }
    int connectionsClosed() const { return m_closed; }
    int connectionsOpened() const { return m_opened; }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    struct Connection;
    void readFrom(Connection &connection);
    void play(QTcpSocket *socket, Answer answer, size_t next);

    std::optional<std::pair<QSslCertificate, QSslKey>> m_tls;
    std::vector<Answer> m_answers{Answer{}};
    size_t m_next = 0;
    std::vector<Request> m_requests;
    int m_opened = 0;
    int m_closed = 0;
};

} // namespace quillstead::test
