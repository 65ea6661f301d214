#include "app/Settings/SettingsSyncNote.h"

#include "app/Main/Design/CardButton.h"
#include "app/Main/Design/LoadFailedRow.h"
#include "ui/DesignTokens.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quillstead {

SettingsSyncNote::SettingsSyncNote(std::function<void()> retry, QWidget *parent)
    : QWidget(parent)
    , m_text(new QLabel(SettingsCopy::notSavedToAccount, this))
    , m_retry(new CardButton(CardButton::Look::ghost, LoadFailedCopy::retry,
                             CardButton::Symbol{QStringLiteral("arrow.clockwise"), 11, 5}, this))
{
    setObjectName(QStringLiteral("settingsSyncNote"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_text->setObjectName(QStringLiteral("settingsSyncNoteText"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setFont(AppFont::geist(12));
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::WindowText, AppColor::warnFg());
    m_text->setPalette(palette);
    column->addWidget(m_text);
    m_retry->setObjectName(QStringLiteral("settingsSyncRetry"));
    m_retry->setAccessibleDescription(SettingsCopy::notSavedToAccount);
    column->addWidget(m_retry, 0, Qt::AlignLeft);
    connect(m_retry, &QAbstractButton::clicked, this, [retry = std::move(retry)] {
        if (retry)
            retry();
    });
    setHidden(true);
}

QString SettingsSyncNote::text() const
{
    return m_text->text();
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
