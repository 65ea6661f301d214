/*
 * Gives a form its width cap, ground and a new column layout; the form must be non-null and have
 * no layout yet.
 */
#include "ui/SheetForm.h"

#include "ui/DesignTokens.h"
#include "ui/Ground.h"

#include <QVBoxLayout>
#include <QWidget>

namespace quillstead {

QVBoxLayout *frameSheetForm(QWidget *form)
{
    form->setMaximumWidth(560);
    setGround(form, AppColor::bgElev());
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);
    return column;
}

} // namespace quillstead
