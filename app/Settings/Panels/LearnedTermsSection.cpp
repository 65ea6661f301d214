/*
 * Shows one learned term with its kind and a Remove button that gives way to a spinner while the
 * term is being removed. The click only calls the model; refresh() then compares the model's busy
 * id with this term's and has to be run after each change of the model.
 */
#include "app/Settings/Panels/LearnedTermsSection.h"

#include "app/Settings/Panels/LearnedFactRow.h"
#include "app/Settings/Panels/MemorySettingsModel.h"
#include "ui/ActivitySpinner.h"
#include "ui/DesignTokens.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace quillstead {

LearnedTermRow::LearnedTermRow(MemorySettingsModel &model, const LearnedTerm &term, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_term(term)
{
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(0, 7, 0, 7);
    line->setSpacing(10);
    auto *text = new QLabel(term.term, this);
    text->setTextFormat(Qt::PlainText);
    text->setFont(AppFont::geist(13));
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, AppColor::fg());
    text->setPalette(palette);
    m_kind = new QLabel(term.kindLabel(), this);
    m_kind->setFont(AppFont::geistMono(10.5));
    palette.setColor(QPalette::WindowText, AppColor::muted2());
    m_kind->setPalette(palette);
    m_spinner = new ActivitySpinner(12, this);
    m_remove = memoryIconButton(u"xmark", QStringLiteral("Remove"), this);
    // Replaces the plain "Remove" name set by memoryIconButton(), so that the buttons of different
    // terms can be told apart; the tooltip stays "Remove".
    m_remove->setAccessibleName(QStringLiteral("Remove ") + term.term);
    line->addWidget(text);
    line->addWidget(m_kind);
    line->addStretch(1);
    line->addWidget(m_spinner);
    line->addWidget(m_remove);
    const QString value = term.term;
    // A term is removed by its text, held as a copy in the lambda.
    connect(m_remove, &QToolButton::clicked, this, [this, value] { m_model.removeTerm(value); });
    refresh();
}

bool LearnedTermRow::isSpinning() const
{
    return !m_spinner->isHidden();
}

void LearnedTermRow::refresh()
{
    // The busy id is built by termBusyId() and is not the bare term, so the comparison has to use
    // the same function.
    const bool mine = m_model.busyId() == MemorySettingsModel::termBusyId(m_term);
    m_spinner->setVisible(mine);
    m_remove->setVisible(!mine);
    m_remove->setEnabled(!m_model.isBusy());
}

} // namespace quillstead
