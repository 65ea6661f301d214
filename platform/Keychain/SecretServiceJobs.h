#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>

namespace quillstead {

// QtKeychain's jobs against the Secret Service, in a module of its own (modules/keychain): the library
// loads with the first item the Secret Service keeps, not at every start (nor at all where there is
// none).
struct SecretServiceJobs
{
    enum class Kind { read, write, remove };
    struct Result
    {
        int error = 0;   // a QKeychain::Error
        QByteArray data; // what a read found
        QString message;
        bool timedOut = false; // no answer within the time limit (error is OtherError then)
    };

    // One job, run to its end on the calling thread's event loop or given up after `timeout` (then
    // OtherError); a write stores `data`.
    Result (*run)(Kind kind, const QString &service, const QString &account, const QByteArray &data,
                  std::chrono::milliseconds timeout);

    // Null when the module is missing (logged).
    static const SecretServiceJobs *get();
};

} // namespace quillstead
