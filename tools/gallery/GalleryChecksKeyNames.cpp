#include "tools/gallery/GalleryChecks.h"
#include "tools/gallery/GalleryChecksGeometry.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <vector>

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

GalleryFindings keysSaidToWorkAndNot(QWidget &root)
{
    static const QString denials[] = {QStringLiteral("can't reach Ondi"), QStringLiteral("refused the hotkeys"),
                                      QStringLiteral("hasn't set a key for Ondi")};
    static const QString claims[] = {QStringLiteral("hotkey works"), QStringLiteral("active everywhere")};
    const auto says = [](const QString &text, const auto &phrases) {
        return std::any_of(std::begin(phrases), std::end(phrases),
                           [&text](const QString &phrase) { return text.contains(phrase, Qt::CaseInsensitive); });
    };
    std::optional<QString> denial;
    std::vector<std::pair<QWidget *, QString>> claiming;
    for (QWidget *widget : shownWidgets(root)) {
        bool claimed = false;
        for (const auto &[what, text] : readTexts(*widget)) {
            if (!denial && says(text, denials))
                denial = text.simplified();
            if (!claimed && says(text, claims)) {
                claiming.emplace_back(widget, text.simplified());
                claimed = true;
            }
        }
    }
    GalleryFindings findings;
    if (!denial)
        return findings;
    for (const auto &[widget, text] : claiming)
        findings.push_back({describeWidget(widget),
                            QStringLiteral("says the hotkeys work (\"%1\") where the view also "
                                           "says they don't (\"%2\")")
                                .arg(text, *denial)});
    return findings;
}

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
