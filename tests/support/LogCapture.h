#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <mutex>

namespace quillstead::test {

// Records the messages of one logging category for the scope (from any thread), then passes every
// message on to the handler that was installed before. `everyCategory()` records all of them instead,
// each switched on at every level whatever the run's rules say (a filter outranks QT_LOGGING_RULES,
// which Qt reads only once), so a line logged at debug level is caught too; the run's rules come back
// with the scope's end.
class LogCapture
{
public:
    explicit LogCapture(const char *category)
        : m_category(QString::fromLatin1(category))
    {
        install();
    }
    static LogCapture everyCategory() { return LogCapture(); }
    ~LogCapture()
    {
        if (m_everyCategory)
            QLoggingCategory::installFilter(previousFilter());
        std::lock_guard guard(mutex());
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    struct Line
    {
        QtMsgType type;
        QString message;
        QString category;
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
    LogCapture()
        : m_everyCategory(true)
    {
        install();
        previousFilter() = QLoggingCategory::installFilter(&LogCapture::enableAll);
    }
    void install()
    {
        std::lock_guard guard(mutex());
        current() = this;
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    static void enableAll(QLoggingCategory *category)
    {
        for (const QtMsgType type : {QtDebugMsg, QtInfoMsg, QtWarningMsg, QtCriticalMsg})
            category->setEnabled(type, true);
    }
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        QtMessageHandler previous = nullptr;
        bool print = true;
        {
            std::lock_guard guard(mutex());
            LogCapture *self = current();
            if (!self)
                return;
            const QLatin1String category(context.category ? context.category : "");
            if (self->m_everyCategory || self->m_category == category)
                self->m_lines.append({type, message, category});
            // Qt's own debug chatter, switched on only to be searched, is not printed.
            print = !(self->m_everyCategory && type == QtDebugMsg && category.startsWith(QLatin1String("qt.")));
            previous = self->m_previous;
        }
        if (previous && print)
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
    static QLoggingCategory::CategoryFilter &previousFilter()
    {
        static QLoggingCategory::CategoryFilter filter = nullptr;
        return filter;
    }

    QString m_category;
    bool m_everyCategory = false;
    QList<Line> m_lines;
    QtMessageHandler m_previous = nullptr;
};

} // namespace quillstead::test
