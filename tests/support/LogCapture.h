#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <mutex>

namespace quillstead::test {

// Records the messages of one logging category for the scope (from any thread), then passes every
// message on to the handler that was installed before.
class LogCapture
{
public:
    explicit LogCapture(const char *category)
        : m_category(QString::fromLatin1(category))
    {
        std::lock_guard guard(mutex());
        current() = this;
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        std::lock_guard guard(mutex());
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }

    struct Line
    {
        QtMsgType type;
        QString message;
    };

    QList<Line> lines() const
    {
        std::lock_guard guard(mutex());
        return m_lines;
    }
    QStringList messages() const
    {
        QStringList out;
        for (const Line &line : lines())
            out.append(line.message);
        return out;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        QtMessageHandler previous = nullptr;
        {
            std::lock_guard guard(mutex());
            LogCapture *self = current();
            if (!self)
                return;
            if (context.category && self->m_category == QLatin1String(context.category))
                self->m_lines.append({type, message});
            previous = self->m_previous;
        }
        if (previous)
            previous(type, context, message);
    }
    static std::mutex &mutex()
    {
        static std::mutex m;
        return m;
    }
    static LogCapture *&current()
    {
        static LogCapture *capture = nullptr;
        return capture;
    }

    QString m_category;
    QList<Line> m_lines;
    QtMessageHandler m_previous = nullptr;
};

} // namespace quillstead::test
