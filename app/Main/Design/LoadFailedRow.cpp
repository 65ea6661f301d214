/*
 * Stacks the reason over a Retry button and passes the button's click on as retryRequested(). The
 * row does not change itself on a click; a new reason comes in through setReason().
 */
#include "app/Main/Design/LoadFailedRow.h"

#include "app/Main/Design/CardButton.h"
#include "ui/DesignTokens.h"
#include "ui/TextLabel.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quillstead {

LoadFailedRow::LoadFailedRow(const QString &reason, const QString &prefix, QWidget *parent)
    : QWidget(parent)
{
    // The prefix keeps the names of several rows apart: "mail" gives "mailLoadFailed",
    // "mailErrorText" and "mailRetry".
    setObjectName(prefix + QStringLiteral("LoadFailed"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_reason = errorTextLabel(reason, prefix + QStringLiteral("ErrorText"), this);
    column->addWidget(m_reason);
    m_retry = new CardButton(CardButton::Look::ghost, LoadFailedCopy::retry,
                             CardButton::Symbol{QStringLiteral("arrow.clockwise"), 11, 5}, this);
    m_retry->setObjectName(prefix + QStringLiteral("Retry"));
    column->addWidget(m_retry, 0, Qt::AlignLeft);
    connect(m_retry, &QAbstractButton::clicked, this, &LoadFailedRow::retryRequested);
}

void LoadFailedRow::setReason(const QString &reason)
{
    m_reason->setText(reason);
}

} // namespace quillstead
