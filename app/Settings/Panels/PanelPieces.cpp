/*
 * Makes the captions, wrapped texts and round icon buttons of the account panels from the shared
 * fonts and colours, passing the caller's parent and object name on to each.
 */
#include "app/Settings/Panels/PanelPieces.h"

#include "app/Main/Design/GlyphButton.h"
#include "app/Settings/SettingsSection.h"
#include "ui/DesignTokens.h"
#include "ui/TextLabel.h"

#include <QLabel>

#include <cmath>

namespace quillstead {

QLabel *PanelPieces::heading(const QString &text, const QString &objectName, QWidget *parent)
{
    return textLabel(text, settingsCaptionFont(10.5), AppColor::muted(), objectName, parent);
}

QLabel *PanelPieces::wrapped(const QString &text, qreal size, const QColor &colour, const QString &objectName,
                             QWidget *parent)
{
    QLabel *label = textLabel(text, AppFont::geist(size), colour, objectName, parent);
    label->setWordWrap(true);
    return label;
}

GlyphButton *PanelPieces::circleButton(const QString &symbol, qreal symbolSize, const QString &accessibleName,
                                       const QString &objectName, QWidget *parent)
{
    // The symbol size is rounded up before the padding is added, so the side is a whole number:
    // 12.5 gives 13 + 12 = 25. Dividing by 2.0 keeps the half at 12.5, where an integer division
    // would cut it to 12.
    const int side = int(std::ceil(symbolSize)) + 12;
    auto *button = new GlyphButton(
        GlyphButton::Look{symbol, symbolSize, AppColor::muted(), AppColor::soft(), side / 2.0}, side, parent);
    button->setObjectName(objectName);
    button->setAccessibleName(accessibleName);
    return button;
}

} // namespace quillstead
