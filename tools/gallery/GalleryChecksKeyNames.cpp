#include "tools/gallery/GalleryChecks.h"
#include "tools/gallery/GalleryChecksGeometry.h"

#include <optional>

namespace quillstead::gallery {

namespace {

std::optional<QString> macKeyIn(const QString &text)
{
    static const QString marks[] = {
        QStringLiteral("⌘"),           QStringLiteral("⌥"),
        QStringLiteral("⌃"),           QStringLiteral("Right Option"),
        QStringLiteral("Left Option"), QStringLiteral("Option+"),
        QStringLiteral("Command+"),    QStringLiteral("Cmd+"),
    };
    for (const QString &mark : marks) {
        if (text.contains(mark))
            return mark;
    }
    return std::nullopt;
}

} // namespace

GalleryFindings macKeyNames(QWidget &root)
{
    GalleryFindings findings;
    for (QWidget *widget : shownWidgets(root)) {
        for (const auto &[what, text] : readTexts(*widget)) {
            if (const auto mark = macKeyIn(text))
                findings.push_back({describeWidget(widget),
                                    QStringLiteral("its %1 names a Mac key (\"%2\"): \"%3\"")
                                        .arg(QLatin1String(what), *mark, text.simplified())});
        }
    }
    return findings;
}

} // namespace quillstead::gallery
