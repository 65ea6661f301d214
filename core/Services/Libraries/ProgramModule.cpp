#include "core/Services/Libraries/ProgramModule.h"

#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/Libraries/SharedLibrary.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <memory>

namespace quillstead::ProgramModule {

namespace {

QString fileOf(const char *module)
{
    const QString name = QStringLiteral("lib%1.so").arg(QLatin1StringView(module));
    if (QCoreApplication::instance()) {
        const QString programDir = QCoreApplication::applicationDirPath() + QLatin1Char('/');
        // Beside the program in the build; in the install, in a folder of their own under any prefix.
        for (const QString &file :
             {programDir + name, programDir + QStringLiteral(QUILLSTEAD_INSTALLED_MODULE_DIR "/") + name}) {
            if (QFileInfo::exists(file))
                return file;
        }
    }
    return QStringLiteral(QUILLSTEAD_MODULE_DIR "/") + name;
}

} // namespace

void *entry(const char *module, const char *symbol)
{
    // Neither goes at exit: a thread still working then (a write behind the chat store, sealing) may
    // call into a module, or open one.
    Q_CONSTINIT static QBasicMutex mutex;
    static auto &opened = *new QHash<QByteArray, std::shared_ptr<SharedLibrary>>; // null: tried and missing
    const QMutexLocker lock(&mutex);
    const QByteArray key(module);
    auto found = opened.find(key);
    if (found == opened.end()) {
        const QString file = fileOf(module);
        auto library = std::make_shared<SharedLibrary>(QFile::encodeName(file).constData());
        if (!library->isOpen()) {
            qCWarning(Log::app, "module %s: not opened (%s)", module, SharedLibrary::error());
            library.reset();
        }
        found = opened.insert(key, library);
    }
    void *function = nullptr;
    if (*found && !(*found)->resolve(function, symbol))
        qCWarning(Log::app, "module %s: no entry %s", module, symbol);
    return function;
}

} // namespace quillstead::ProgramModule
