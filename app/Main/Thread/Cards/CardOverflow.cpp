#include "app/Main/Thread/Cards/CardOverflow.h"

#include "app/Main/Design/PlainTextButton.h"
#include "core/Chat/Presentation/CardDisplayLimits.h"
#include "ui/DesignTokens.h"
#include "ui/TextLabel.h"

#include <QLabel>
#include <QLocale>

namespace quillstead::CardOverflow {

QLabel *omittedCaption(qsizetype omitted, QWidget *parent)
{
    return textLabel(CardDisplayLimits::omittedCaption(omitted), AppFont::geistMono(10), AppColor::muted2(),
                     QStringLiteral("omittedText"), parent);
}

PlainTextButton *moreRowsButton(qsizetype hidden, const QColor &hue, QWidget *parent, qsizetype pageSize)
{
    auto *button = new PlainTextButton(
        CardDisplayLimits::moreRowsLabel(hidden, QLocale(), pageSize),
        // Set like the card's other words and marked with the way it opens, so it reads as a control
        // and not as a caption of the list.
        {AppFont::geist(11.5, QFont::Medium),
         hue,
         std::nullopt,
         std::nullopt,
         {0, 4, 0, 4},
         std::nullopt,
         false,
         QStringLiteral("chevron.down"),
         9},
        parent);
    button->setObjectName(QStringLiteral("moreRows"));
    button->setAccessibleDescription(QStringLiteral("%1 not shown").arg(QLocale().toString(hidden)));
    return button;
}

} // namespace quillstead::CardOverflow
