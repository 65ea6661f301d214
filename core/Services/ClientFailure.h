#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QString>

#include <exception>

namespace quillstead {

// What the backend clients' own error types share: the HTTP status of a failed answer or the
// transport error of a failed request, and the text what() gives. Each client adds its kinds.
class ClientFailure : public std::exception
{
public:
    int status() const { return m_status; }
    QNetworkReply::NetworkError networkError() const { return m_networkError; }
    const char *what() const noexcept override { return m_what.constData(); }

protected:
    // "<type>.<kind>", then "(<status>)" when there is one and ": <message>" when there is one.
    static QByteArray describe(const char *type, const char *kind, int status, const QString &message)
    {
        QByteArray text = QByteArray(type) + '.' + kind;
        if (status != 0)
            text += "(" + QByteArray::number(status) + ")";
        if (!message.isEmpty())
            text += ": " + message.toUtf8();
        return text;
    }

    ClientFailure(QByteArray what, int status, QNetworkReply::NetworkError networkError)
        : m_status(status)
        , m_networkError(networkError)
        , m_what(std::move(what))
    {
    }

private:
    int m_status;
    QNetworkReply::NetworkError m_networkError;
    QByteArray m_what;
};

} // namespace quillstead
