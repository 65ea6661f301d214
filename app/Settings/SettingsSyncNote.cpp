#include "app/Settings/SettingsSyncNote.h"

#include "ui/DesignTokens.h"

namespace quillstead {

SettingsSyncNote::SettingsSyncNote(QWidget *parent)
    : QLabel(SettingsCopy::notSavedToAccount, parent)
{
    setObjectName(QStringLiteral("settingsSyncNote"));
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setFont(AppFont::geist(12));
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, AppColor::warnFg());
    setPalette(palette);
    setHidden(true);
}

bool SettingsSyncNote::isNotSaved(const std::optional<SettingsWriteOutcome> &outcome)
{
    return outcome
        && (outcome->kind == SettingsWriteOutcome::Kind::refused
            || outcome->kind == SettingsWriteOutcome::Kind::notSent);
}

void SettingsSyncNote::showOutcome(const std::optional<SettingsWriteOutcome> &outcome)
{
    if (outcome && outcome->kind == SettingsWriteOutcome::Kind::replaced)
        return;
    setHidden(!isNotSaved(outcome));
}

} // namespace quillstead
