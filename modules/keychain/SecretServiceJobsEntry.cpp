// The keychain module: QtKeychain behind the program's SecretServiceJobs table.

#include "platform/Keychain/SecretServiceJobs.h"

#include <QEventLoop>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace {

using quillstead::SecretServiceJobs;

// Makes the asynchronous job look synchronous by spinning a local event loop until the job answers
// or the time limit passes. Other events of the calling thread are still delivered during that
// wait, so its slots and timers can run before this returns.
SecretServiceJobs::Result run(SecretServiceJobs::Kind kind, const QString &service, const QString &account,
                              const QByteArray &data, std::chrono::milliseconds timeout)
{
    SecretServiceJobs::Result result;
    QKeychain::Job *job = nullptr;
    switch (kind) {
    case SecretServiceJobs::Kind::read:
        job = new QKeychain::ReadPasswordJob(service);
        break;
    case SecretServiceJobs::Kind::write: {
        auto *writeJob = new QKeychain::WritePasswordJob(service);
        writeJob->setBinaryData(data);
        job = writeJob;
        break;
    }
    case SecretServiceJobs::Kind::remove:
        job = new QKeychain::DeletePasswordJob(service);
        break;
    }
    job->setKey(account);
    // The job deletes itself after reporting, so nothing here frees it and everything needed is
    // copied out inside the handler. After a timeout it is left to finish by itself, which means a
    // write or removal reported as timed out may still take effect.
    job->setAutoDelete(true);
    job->setInsecureFallback(false); // never a clear-text settings file
    QEventLoop loop;
    bool finished = false;
    // `loop` is the context: a job that answers after the time limit reaches nobody.
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job *done) {
        finished = true;
        result.error = done->error();
        result.message = done->errorString();
        if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(done); read && done->error() == QKeychain::NoError)
            result.data = read->binaryData();
        loop.quit();
    });
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    job->start();
    loop.exec();
    // Leaving the loop does not tell which side ended it; only the handler sets `finished`. The
    // error code is the general OtherError, so timedOut is what sets this case apart.
    if (!finished) {
        result.error = QKeychain::OtherError;
        result.timedOut = true;
        result.message = QStringLiteral("no answer from the Secret Service within %1 ms").arg(timeout.count());
    }
    return result;
}

} // namespace

// C linkage keeps the exported name unmangled, so it can be looked up by that plain string. The
// table is static: callers share one instance and must not delete it.
extern "C" Q_DECL_EXPORT const SecretServiceJobs *quillstead_keychain_module()
{
    static const SecretServiceJobs module{.run = &run};
    return &module;
}
