#pragma once

// A speech runtime whose pipelines answer from a script: texts or failures per pass, a tokenizer
// that gives each word one id, a hold that keeps decodes waiting until the test releases them, and a
// record of the options, the chunks fed and how many decodes ever ran at once. Header-only.

#include "platform/Speech/SpeechRuntime.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <variant>

namespace quillstead::test {

class ScriptedSpeechRuntime final : public SpeechRuntime
{
public:
    // What a pass yields: the segments' texts, or a failure with its message.
    struct Failure
    {
        QString message;
    };
    using Answer = std::variant<QStringList, Failure>;

    struct Pass
    {
        qsizetype sampleCount = 0;
        std::optional<SpeechDecodingOptions> options;
        int chunksFed = 0;
        bool stopped = false;
    };

    class Tokenizer final : public SpeechTokenizer
    {
    public:
        // Each space-separated word gets an id from 1; words listed as special get ids from 50000.
        QList<int> encode(const QString &text) const override
        {
            QList<int> out;
            for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                out.append(word.startsWith(QLatin1String("<|")) ? 50000 : int(qHash(word) % 40000) + 1);
            return out;
        }
        int specialTokenBegin() const override { return 50000; }
    };

    class Pipeline final : public SpeechPipeline
    {
    public:
        Pipeline(ScriptedSpeechRuntime &runtime, bool withTokenizer)
            : m_runtime(runtime)
            , m_withTokenizer(withTokenizer)
        {
        }
        QStringList transcribe(const QList<float> &samples, const std::optional<SpeechDecodingOptions> &options,
                               const std::function<bool()> &keepGoing) override
        {
            return m_runtime.decode(samples, options, keepGoing);
        }
        const SpeechTokenizer *tokenizer() const override { return m_withTokenizer ? &m_tokenizer : nullptr; }

    private:
        ScriptedSpeechRuntime &m_runtime;
        bool m_withTokenizer;
        Tokenizer m_tokenizer;
    };

    QString name() const override { return QStringLiteral("scripted"); }
    std::optional<QString> unavailableReason() const override
    {
        std::lock_guard lock(m_mutex);
        return m_unavailable;
    }

    std::shared_ptr<SpeechPipeline> build(const SpeechModelConfig &config) override
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return !m_buildsHeld; });
        m_builds.append(config);
        if (!m_buildFailures.empty()) {
            const QString message = m_buildFailures.front();
            m_buildFailures.pop_front();
            if (!message.isEmpty())
                throw SpeechRuntimeError(message);
        }
        return std::make_shared<Pipeline>(*this, m_tokenizer);
    }

    // --- the script ---
    void setUnavailable(const std::optional<QString> &reason)
    {
        std::lock_guard lock(m_mutex);
        m_unavailable = reason;
    }
    // The next builds' outcomes in order: a message fails, an empty one succeeds.
    void queueBuildOutcome(const QString &failureOrEmpty)
    {
        std::lock_guard lock(m_mutex);
        m_buildFailures.push_back(failureOrEmpty);
    }
    void setTokenizer(bool withTokenizer) { m_tokenizer = withTokenizer; }
    void queueAnswer(const Answer &answer)
    {
        std::lock_guard lock(m_mutex);
        m_answers.push_back(answer);
    }
    // A pass feeds its samples in this many chunks, asking keepGoing before each.
    void setChunks(int chunks) { m_chunks = chunks; }
    // Decodes wait after their first chunk until release().
    void hold()
    {
        std::lock_guard lock(m_mutex);
        m_held = true;
    }
    void release()
    {
        {
            std::lock_guard lock(m_mutex);
            m_held = false;
        }
        m_changed.notify_all();
    }
    // Builds wait until releaseBuilds(): a build on a pool thread can otherwise finish before the
    // caller first awaits it, and the whole load then completes inside the call that started it.
    void holdBuilds()
    {
        std::lock_guard lock(m_mutex);
        m_buildsHeld = true;
    }
    void releaseBuilds()
    {
        {
            std::lock_guard lock(m_mutex);
            m_buildsHeld = false;
        }
        m_changed.notify_all();
    }
    // Blocks until `count` decodes are waiting at the hold.
    void waitUntilHeld(int count)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_waitingAtHold >= count; });
    }

    // --- the record ---
    QList<SpeechModelConfig> builds() const
    {
        std::lock_guard lock(m_mutex);
        return m_builds;
    }
    QList<Pass> passes() const
    {
        std::lock_guard lock(m_mutex);
        return m_passes;
    }
    int maxConcurrentDecodes() const
    {
        std::lock_guard lock(m_mutex);
        return m_maxActive;
    }

private:
    QStringList decode(const QList<float> &samples, const std::optional<SpeechDecodingOptions> &options,
                       const std::function<bool()> &keepGoing)
    {
        std::unique_lock lock(m_mutex);
        const qsizetype index = m_passes.size();
        m_passes.append({samples.size(), options, 0, false});
        m_maxActive = std::max(m_maxActive, ++m_active);
        for (int chunk = 0; chunk < m_chunks; ++chunk) {
            lock.unlock();
            const bool go = !keepGoing || keepGoing();
            lock.lock();
            if (!go) {
                m_passes[index].stopped = true;
                --m_active;
                throw SpeechDecodeStopped();
            }
            ++m_passes[index].chunksFed;
            if (chunk == 0 && m_held) {
                ++m_waitingAtHold;
                m_changed.notify_all();
                m_changed.wait(lock, [&] { return !m_held; });
                --m_waitingAtHold;
            }
        }
        --m_active;
        const Answer answer = m_answers.empty() ? Answer(QStringList()) : m_answers.front();
        if (!m_answers.empty())
            m_answers.pop_front();
        if (const auto *failure = std::get_if<Failure>(&answer))
            throw SpeechRuntimeError(failure->message);
        return std::get<QStringList>(answer);
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<QString> m_unavailable;
    std::deque<QString> m_buildFailures;
    std::deque<Answer> m_answers;
    QList<SpeechModelConfig> m_builds;
    QList<Pass> m_passes;
    bool m_tokenizer = false;
    int m_chunks = 1;
    bool m_held = false;
    bool m_buildsHeld = false;
    int m_waitingAtHold = 0;
    int m_active = 0;
    int m_maxActive = 0;
};

// The SHA256SUMS of a model folder written by writeModelFolder.
enum class SumsFile { matching, mismatched, missing };

// A model folder as the speech models check it: each file with its contents, and a SHA256SUMS that
// lists their digests, lists wrong ones, or is left out. False when something could not be written.
inline bool writeModelFolder(const QString &folder, const QStringList &files,
                             const std::function<QByteArray(const QString &)> &contents, SumsFile sums)
{
    if (!QDir().mkpath(folder))
        return false;
    QByteArray manifest;
    for (const QString &name : files) {
        const QByteArray bytes = contents(name);
        QFile file(QDir(folder).filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return false;
        const QByteArray digest = sums == SumsFile::matching
            ? QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()
            : QByteArray(64, 'a');
        manifest += digest + "  " + name.toUtf8() + "\n";
    }
    if (sums == SumsFile::missing)
        return true;
    QFile file(QDir(folder).filePath(QStringLiteral("SHA256SUMS")));
    return file.open(QIODevice::WriteOnly) && file.write(manifest) == manifest.size();
}

} // namespace quillstead::test
