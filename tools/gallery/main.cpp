/*
 * Renders the chosen views in two passes of one executable: the first draws at 1x and runs the
 * checks, then starts itself as a child that draws at 2x. Environment, fixed clock, application
 * and appearance are set up before a view is made. Faults in rendering or checks don't stop the
 * run but add to one count, which decides between exit codes 0 and 1; 2 means the arguments could
 * not be acted on.
 */
#include "core/Services/Config/SharedInstance.h"
#include "tools/gallery/GalleryChecks.h"
#include "tools/gallery/GalleryClock.h"
#include "tools/gallery/GalleryRegistry.h"
#include "ui/AccessibleNames.h"
#include "ui/AppAppearance.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QPixmap>
#include <QProcess>

#include <cstdio>

// Renders every registered view in each of its states to DIR/<view>-<state>@1x.png and @2x.png, and
// fails when an interactive widget of a view has no accessible name or a check over what a person sees
// finds a fault (GalleryChecks.h); each finding is a line of its own.
int main(int argc, char **argv)
{
    // Must precede the QApplication, whose constructor picks the platform plugin. A platform set
    // by the caller is kept; an empty value counts as unset.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // One zone and one instant, so that the pictures are the same on every machine and every run.
    qputenv("TZ", "UTC");
    quillstead::gallery::GalleryClock clock;
    // Declared after the clock it points to, so it is destroyed first and never outlives it.
    const quillstead::SharedInstance<quillstead::Clock>::ScopedOverride fixedTime(&clock);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quillstead-gallery"));
    quillstead::AppAppearance::install();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Renders the shared views from fixture data."));
    parser.addHelpOption();
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("Folder for the images."),
                                       QStringLiteral("DIR"));
    const QCommandLineOption filterOption(
        QStringLiteral("filter"), QStringLiteral("Only entries whose name contains NAME."), QStringLiteral("NAME"));
    const QCommandLineOption listOption(QStringLiteral("list"), QStringLiteral("Print the entry names and stop."));
    // The second pass, run by the first in a child process with QT_SCALE_FACTOR=2.
    const QCommandLineOption scaleOption(QStringLiteral("scale-pass"), QStringLiteral("Internal."),
                                         QStringLiteral("N"));
    parser.addOptions({outOption, filterOption, listOption, scaleOption});
    parser.process(app);

    quillstead::gallery::GalleryRegistry registry;
    quillstead::gallery::registerAllViews(registry);
    const QString filter = parser.value(filterOption);

    // Holds addresses, not copies, so the registry must stay unchanged while this list is in use.
    std::vector<const quillstead::gallery::GalleryEntry *> chosen;
    for (const auto &entry : registry.entries()) {
        if (filter.isEmpty() || entry.name().contains(filter))
            chosen.push_back(&entry);
    }
    // Handled before --out is required, so listing needs no folder; --filter still applies.
    if (parser.isSet(listOption)) {
        for (const auto *entry : chosen)
            std::printf("%s\n", qPrintable(entry->name()));
        return 0;
    }
    if (!parser.isSet(outOption)) {
        std::fprintf(stderr, "quillstead-gallery: --out DIR is required\n");
        return 2;
    }
    const QDir out(parser.value(outOption));
    if (!QDir().mkpath(out.absolutePath())) {
        std::fprintf(stderr, "quillstead-gallery: cannot create %s\n", qPrintable(out.absolutePath()));
        return 2;
    }
    // Without this a mistyped filter would render nothing and still exit 0.
    if (chosen.empty()) {
        std::fprintf(stderr, "quillstead-gallery: no entry matches \"%s\"\n", qPrintable(filter));
        return 2;
    }

    const QString scale = parser.isSet(scaleOption) ? parser.value(scaleOption) : QStringLiteral("1");
    int failures = 0;
    const auto report = [&failures](const QString &where, const quillstead::gallery::GalleryFindings &findings) {
        for (const auto &finding : findings) {
            std::fprintf(stderr, "quillstead-gallery: %s: %s: %s\n", qPrintable(where), qPrintable(finding.widget),
                         qPrintable(finding.what));
        }
        failures += int(findings.size());
    };
    // Belongs to no single view, so it runs once, whatever the filter chose.
    if (scale == u"1")
        report(QStringLiteral("settings"), quillstead::gallery::tabsWithoutPanel(quillstead::settingsPanels()));
    for (const auto *entry : chosen) {
        std::unique_ptr<QWidget> widget = entry->make();
        quillstead::gallery::settle(*widget, entry->width);
        const QString file = out.filePath(QStringLiteral("%1@%2x.png").arg(entry->name(), scale));
        // A failed write is counted, yet the checks below still run on the widget.
        if (!widget->grab().save(file)) {
            std::fprintf(stderr, "quillstead-gallery: could not write %s\n", qPrintable(file));
            ++failures;
        }
        // Checked at 1x only, so the 2x child does not report the same faults again.
        if (scale == u"1") {
            const QStringList unnamed = quillstead::AccessibleNames::unnamedInteractive(widget.get());
            for (const QString &widgetName : unnamed) {
                std::fprintf(stderr, "quillstead-gallery: %s: no accessible name: %s\n", qPrintable(entry->name()),
                             qPrintable(widgetName));
            }
            failures += int(unnamed.size());
            const QStringList misread = quillstead::AccessibleNames::misreadNodes(widget.get());
            for (const QString &node : misread)
                std::fprintf(stderr, "quillstead-gallery: %s: misread: %s\n", qPrintable(entry->name()),
                             qPrintable(node));
            failures += int(misread.size());
            report(entry->name(), quillstead::gallery::checkView(*widget));
        }
    }

    // Qt takes QT_SCALE_FACTOR at application start, so 2x needs its own process. The child is
    // given --scale-pass, which keeps it from starting another.
    if (!parser.isSet(scaleOption)) {
        QProcess second;
        // A copy of this process's environment, so the TZ and platform set above reach the child
        // too.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
        second.setProcessEnvironment(environment);
        second.setProcessChannelMode(QProcess::ForwardedChannels);
        QStringList arguments{QStringLiteral("--out"), out.absolutePath(), QStringLiteral("--scale-pass"),
                              QStringLiteral("2")};
        if (!filter.isEmpty())
            arguments << QStringLiteral("--filter") << filter;
        second.start(QCoreApplication::applicationFilePath(), arguments);
        // The wait comes first because the exit values mean something only once the child has
        // ended. It gives up after 300000 ms, five minutes. However many faults the child counted,
        // they add one here.
        if (!second.waitForFinished(300000) || second.exitStatus() != QProcess::NormalExit || second.exitCode() != 0) {
            std::fprintf(stderr, "quillstead-gallery: the 2x pass failed\n");
            ++failures;
        }
    }
    if (failures == 0 && !parser.isSet(scaleOption))
        std::printf("quillstead-gallery: %zu views rendered to %s\n", chosen.size(), qPrintable(out.absolutePath()));
    // The count is not returned itself: Unix keeps the low eight bits of an exit status, so 256
    // failures would read as 0.
    return failures == 0 ? 0 : 1;
}
