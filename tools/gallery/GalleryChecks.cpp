/*
 * Runs the view checks and builds the name by which a finding reports its widget. checkView hands
 * the same root to each check in turn and joins the returned lists into one, so findings stay
 * grouped by check.
 */
#include "tools/gallery/GalleryChecks.h"
#include "tools/gallery/GalleryChecksGeometry.h"

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>

namespace quillstead::gallery {

QString describeWidget(const QWidget *widget)
{
    QString text;
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        text = label->text();
    else if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        text = button->text();
    // A symbol's code point reads as nothing.
    if (text.isEmpty() || showsSymbolFont(*widget))
        text = widget->accessibleName();
    text = text.simplified();
    constexpr qsizetype longest = 48;
    // The ellipsis counts towards the limit: 60 characters become the first 47 plus the ellipsis,
    // and exactly 48 stay whole.
    if (text.size() > longest)
        text = text.first(longest - 1) + u'…';
    QString described = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        described += QStringLiteral(" '%1'").arg(widget->objectName());
    if (!text.isEmpty())
        described += QStringLiteral(" \"%1\"").arg(text);
    return described;
}

GalleryFindings checkView(QWidget &root)
{
    GalleryFindings all;
    // tabsWithoutPanel takes a panel table, not a view, so it cannot stand in this list.
    for (GalleryFindings (*check)(QWidget &) :
         {symbolsWithoutInk, cutTexts, loneAmpersands, overlappingSiblings, macKeyNames, rawTexts, keysSaidToWorkAndNot,
          lowContrastTexts, squeezedWidgets, defaultButtonsNotPrimary, emptySettingsPanels}) {
        GalleryFindings found = check(root);
        all.insert(all.end(), found.begin(), found.end());
    }
    return all;
}

} // namespace quillstead::gallery
