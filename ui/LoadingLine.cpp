/*
 * Lays out a spinner and its words in one left-packed row, where a trailing stretch takes the
 * spare width and both widgets are children of the row.
 */
#include "ui/LoadingLine.h"

#include "ui/ActivitySpinner.h"
#include "ui/DesignTokens.h"
#include "ui/TextLabel.h"

#include <QHBoxLayout>
#include <QLabel>

namespace quillstead {

LoadingLine::LoadingLine(const QString &text, const QString &objectName, QWidget *parent, int diameter,
                         const QFont &font)
    : QWidget(parent)
{
    setObjectName(objectName);
    setAccessibleName(text);
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    // A spinner of 11 gets a gap of 5; the default of 12 is already past the limit and gets 8.
    line->setSpacing(diameter < 12 ? 5 : 8);
    line->addWidget(new ActivitySpinner(diameter, this), 0, Qt::AlignVCenter);
    m_label = textLabel(text, font, AppColor::muted(), objectName + QStringLiteral("Text"), this);
    line->addWidget(m_label, 0, Qt::AlignVCenter);
    line->addStretch(1);
}

QFont LoadingLine::defaultFont()
{
    return AppFont::geist(12);
}

} // namespace quillstead
