/*
 * Reports default push buttons that are not drawn as the primary button. Only buttons for which
 * the style would draw the default that way are asked about.
 */
#include "tools/gallery/GalleryChecks.h"
#include "tools/gallery/GalleryChecksGeometry.h"

#include "ui/AppAppearance.h"

#include <QPushButton>

namespace quillstead::gallery {

GalleryFindings defaultButtonsNotPrimary(QWidget &root)
{
    GalleryFindings findings;
    for (QWidget *widget : shownWidgets(root)) {
        const auto *button = qobject_cast<const QPushButton *>(widget);
        // Disabled, flat or checked, the style draws no default as the primary either.
        if (!button || !button->isDefault() || !button->isEnabled() || button->isFlat() || button->isChecked())
            continue;
        // lowContrastTexts relies on the same answer: where it is true, the button's text is
        // measured as white, otherwise in its palette colour.
        if (!AppAppearance::drawsAsPrimary(*button))
            findings.push_back({describeWidget(button),
                                QStringLiteral("the default button is drawn by a style sheet, not as the primary "
                                               "button in the accent")});
    }
    return findings;
}

} // namespace quillstead::gallery
