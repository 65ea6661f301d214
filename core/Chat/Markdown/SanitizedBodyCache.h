#pragma once

#include <QHash>
#include <QMutex>
#include <QString>

#include <functional>

namespace quillstead {

// The display form of message bodies: a finished assistant reply goes through the reply sanitizer,
// computed once per distinct body; every other body is shown as stored and never cached. Callable
// from any thread; the sanitizer runs outside the lock, so two callers missing on one body both
// compute it and store equal values.
class SanitizedBodyCache
{
public:
    using Finalize = std::function<QString(const QString &)>;
    static constexpr qsizetype capacity = 2000;

    explicit SanitizedBodyCache(Finalize finalize);

    QString displayBody(const QString &body, bool isAssistant, bool isSending);
    qsizetype size() const;

private:
    const Finalize m_finalize;
    mutable QMutex m_lock;
    QHash<QString, QString> m_cache;
};

} // namespace quillstead
