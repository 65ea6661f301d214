/*
 * Checks that settings tabs lead to something a person can see. emptySettingsPanels looks at the
 * visible sheets in a widget tree and reports one that has no panel, shows the empty page or holds
 * a panel in which showsContent finds nothing. tabsWithoutPanel needs no widgets: it compares the
 * panel table with the full list of tabs.
 */
#include "tools/gallery/GalleryChecks.h"
#include "tools/gallery/GalleryChecksGeometry.h"

#include "ui/LineLimitedText.h"

#include <QAbstractButton>
#include <QLabel>

namespace quillstead::gallery {

namespace {

QString tabName(SettingsTab tab)
{
    return QStringLiteral("\"%1\" (%2)").arg(SettingsTabs::title(tab), SettingsTabs::rawValue(tab));
}

// Something a person can read or press, with room to be seen.
bool showsContent(QWidget &panel)
{
    for (QWidget *widget : shownWidgets(panel)) {
        // A widget can count as shown and still have no width or height, so its text proves
        // nothing.
        if (widget->size().isEmpty())
            continue;
        if (const auto *label = qobject_cast<const QLabel *>(widget); label && !label->text().isEmpty())
            return true;
        if (const auto *lines = qobject_cast<const LineLimitedText *>(widget); lines && !lines->text().isEmpty())
            return true;
        if (const auto *button = qobject_cast<const QAbstractButton *>(widget); button && !button->text().isEmpty())
            return true;
    }
    return false;
}

} // namespace

GalleryFindings emptySettingsPanels(QWidget &root)
{
    GalleryFindings findings;
    // findChildren leaves out the root itself, so a root that is a sheet is put in front by hand.
    QList<SettingsSheet *> sheets = root.findChildren<SettingsSheet *>();
    if (auto *sheet = qobject_cast<SettingsSheet *>(&root))
        sheets.prepend(sheet);
    for (SettingsSheet *sheet : sheets) {
        if (!sheet->isVisible())
            continue;
        QWidget *panel = sheet->panel();
        // The null test must come first: the name test and showsContent both use the panel. A
        // sheet gets one finding at most.
        if (!panel || panel->objectName() == u"settingsEmptyPanel")
            findings.push_back(
                {describeWidget(sheet),
                 QStringLiteral("the tab %1 shows the empty page, no panel").arg(tabName(sheet->tab()))});
        else if (!showsContent(*panel))
            findings.push_back({describeWidget(sheet),
                                QStringLiteral("the panel of the tab %1 shows nothing").arg(tabName(sheet->tab()))});
    }
    return findings;
}

GalleryFindings tabsWithoutPanel(const SettingsPanelTable &panels)
{
    GalleryFindings findings;
    for (const SettingsTab tab : SettingsTabs::all()) {
        const auto found = panels.find(tab);
        // A tab listed with an empty value counts as missing, just like one not listed.
        if (found == panels.end() || !found->second)
            findings.push_back({QStringLiteral("settings panel table"),
                                QStringLiteral("the tab %1 has no panel: it shows an empty page").arg(tabName(tab))});
    }
    return findings;
}

} // namespace quillstead::gallery
