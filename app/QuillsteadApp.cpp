#include "app/QuillsteadApp.h"

#include "app/Main/MainWindow.h"
#include "core/Services/LogStore.h"
#include "platform/Desktop/DisplayAvailability.h"

#include <QApplication>
#include <cstdio>

namespace quillstead {

int runQuillstead(int argc, char **argv)
{
    // First, so every message of the run (Qt's own included) is kept for the client log.
    LogStore::installMessageHandler();

    if (const QString message = DisplayAvailability::missingDisplayMessage(); !message.isEmpty()) {
        std::fprintf(stderr, "quillstead: %s\n", qPrintable(message));
        return 2;
    }

    QApplication::setOrganizationName(QStringLiteral("Quillstead"));
    QApplication::setOrganizationDomain(QStringLiteral("quillstead.com"));
    QApplication::setApplicationName(QStringLiteral("Quillstead"));
    QApplication::setApplicationVersion(QStringLiteral(QUILLSTEAD_VERSION));
    QApplication application(argc, argv);

    MainWindow window;
    window.show();
    return application.exec();
}

} // namespace quillstead
