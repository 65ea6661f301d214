/*
 * Builds a warning text over a Retry button and shows or hides the pair from the outcome of a
 * settings write. showOutcome() decides visibility through isNotSaved(). A click on Retry only
 * emits retryRequested(), so the note stays up until its owner passes in another outcome.
 */
#include "app/Settings/SettingsSyncNote.h"

#include "app/Main/Design/CardButton.h"
#include "app/Main/Design/LoadFailedRow.h"
#include "ui/DesignTokens.h"
#include "ui/TextLabel.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quillstead {

SettingsSyncNote::SettingsSyncNote(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("settingsSyncNote"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_text = textLabel(SettingsCopy::notSavedToAccount, AppFont::geist(12), AppColor::warnFg(),
                       QStringLiteral("settingsSyncNoteText"), this);
    m_text->setWordWrap(true);
    column->addWidget(m_text);
    m_retry = new CardButton(CardButton::Look::ghost, LoadFailedCopy::retry,
                             CardButton::Symbol{QStringLiteral("arrow.clockwise"), 11, 5}, this);
    m_retry->setObjectName(QStringLiteral("settingsSyncNoteRetry"));
    m_retry->setAccessibleDescription(SettingsCopy::notSavedToAccount);
    column->addWidget(m_retry, 0, Qt::AlignLeft);
    connect(m_retry, &QAbstractButton::clicked, this, &SettingsSyncNote::retryRequested);
    // Hidden explicitly, because Qt would otherwise show this child along with its parent.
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
    // Leaves visibility as it was: a note raised by a refused write stays up when a replaced
    // outcome follows.
    if (outcome && outcome->kind == SettingsWriteOutcome::Kind::replaced)
        return;
    // An empty outcome is not a failure, so it hides the note.
    setHidden(!isNotSaved(outcome));
}

} // namespace quillstead
