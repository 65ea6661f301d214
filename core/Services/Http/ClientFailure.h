#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QString>

#include <cstddef>
#include <exception>

namespace quillstead {

// Why a backend call failed, whatever client made it.
enum class FailureKind {
    notConfigured, // the base URL is missing, a placeholder, or forms no http(s) URL with a host
    notSignedIn,   // no token, or the backend kept refusing it
    invalidPath,   // an id that cannot be one path segment ("", ".", ".."); nothing was sent
    http,          // an answer whose status the client does not accept: status()
    decode,        // an accepted answer the client could not read
    transport,     // no answer (refused, timed out, lost): networkError()
    cancelled,     // the owner cancelled the request
    answerLost,    // the request went out and no answer came: it may have been acted on
    foreignAnswer, // a 2xx answer that is not the peer's (a network's sign-in page, JSON of another shape)
};

// What a failed backend call reports before a client turns it into its own error type.
struct BackendFailure
{
    FailureKind kind = FailureKind::transport;
    int status = 0;
    QNetworkReply::NetworkError networkError = QNetworkReply::NoError;
    QString message;
    QByteArray body;
    // notConfigured: true when there was no base URL at all, false when it formed no URL.
    bool baseMissing = false;
    // notSignedIn: the backend still refused after the one forced refresh.
    bool refusedAfterRefresh = false;
};

// The one family of backend client errors: each client's own type derives from it, so a caller
// can take any of them here. what() is "<type>.<kind>", then "(<status>)" and ": <message>" when
// there are some, unless the client writes its own text.
class ClientFailure : public std::exception
{
public:
    FailureKind failureKind() const { return m_kind; }
    int status() const { return m_status; }
    QNetworkReply::NetworkError networkError() const { return m_networkError; }
    bool isCancelled() const
    {
        return m_kind == FailureKind::cancelled || m_networkError == QNetworkReply::OperationCanceledError;
    }
    const char *what() const noexcept override { return m_what.constData(); }

protected:
    static QByteArray describe(const char *type, const char *kind, int status, const QString &message)
    {
        QByteArray text = QByteArray(type) + '.' + kind;
        if (status != 0)
            text += "(" + QByteArray::number(status) + ")";
        if (!message.isEmpty())
            text += ": " + message.toUtf8();
        return text;
    }

    ClientFailure(FailureKind kind, QByteArray what, int status, QNetworkReply::NetworkError networkError)
        : m_kind(kind)
        , m_status(status)
        , m_networkError(networkError)
        , m_what(std::move(what))
    {
    }

private:
    FailureKind m_kind;
    int m_status;
    QNetworkReply::NetworkError m_networkError;
    QByteArray m_what;
};

// The error a backend call throws when its client has no type of its own.
class BackendError : public ClientFailure
{
public:
    explicit BackendError(const BackendFailure &failure);
    const BackendFailure &failure() const { return m_failure; }

private:
    BackendFailure m_failure;
};

// How a route turns a failure into its client's error type: every client's errors are made here.
using RaiseFailure = void (*)(const BackendFailure &);

template <typename Error>
[[noreturn]] void raiseAs(const BackendFailure &failure)
{
    throw Error(failure);
}

const char *failureKindName(FailureKind kind);

// How a client's own kinds and the family's kinds name each other: each client lists its pairs once.
// A family kind reads as the first pair's client kind (else `otherwise`); a client kind as the first
// pair's family kind (else transport).
template <typename Kind>
struct FailureKindPair
{
    FailureKind family;
    Kind kind;
};

template <typename Kind, std::size_t N>
constexpr Kind clientKindOf(const FailureKindPair<Kind> (&pairs)[N], FailureKind family, Kind otherwise)
{
    for (const auto &pair : pairs) {
        if (pair.family == family)
            return pair.kind;
    }
    return otherwise;
}

template <typename Kind, std::size_t N>
constexpr FailureKind familyKindOf(const FailureKindPair<Kind> (&pairs)[N], Kind kind)
{
    for (const auto &pair : pairs) {
        if (pair.kind == kind)
            return pair.family;
    }
    return FailureKind::transport;
}

// The pairs of a client whose kinds are named after the family's: each family kind reads as its
// namesake, an invalid path as notConfigured, a cancellation and a lost answer as transport, and an
// unreadable or foreign answer as `decode` (the client's own name for it).
template <typename Kind>
struct CommonFailureKinds
{
    FailureKindPair<Kind> pairs[9];

    explicit constexpr CommonFailureKinds(Kind decode)
        : pairs{{FailureKind::http, Kind::http},
                {FailureKind::notConfigured, Kind::notConfigured},
                {FailureKind::invalidPath, Kind::notConfigured},
                {FailureKind::notSignedIn, Kind::notSignedIn},
                {FailureKind::decode, decode},
                {FailureKind::transport, Kind::transport},
                {FailureKind::cancelled, Kind::transport},
                {FailureKind::answerLost, Kind::transport},
                {FailureKind::foreignAnswer, decode}}
    {
    }

    constexpr Kind of(FailureKind family) const { return clientKindOf(pairs, family, Kind::transport); }
    constexpr FailureKind familyOf(Kind kind) const { return familyKindOf(pairs, kind); }
    // The name of a kind that bears its family kind's name ("http", "notConfigured", ...).
    const char *nameOf(Kind kind) const { return failureKindName(familyOf(kind)); }
};

// The status a client error keeps of a failure: an http failure's, else none.
inline int httpStatusOf(const BackendFailure &failure)
{
    return failure.kind == FailureKind::http ? failure.status : 0;
}

} // namespace quillstead
