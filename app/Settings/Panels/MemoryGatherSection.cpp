/*
 * Draws the model's consent state as a switch, a line of text and a button, and passes clicks back
 * to the model. The widgets keep no state of their own: a click calls the model, the model emits
 * gatherChanged, and refresh() sets them all again from its getters.
 */
#include "app/Settings/Panels/MemoryGatherSection.h"

#include "app/Settings/Panels/MemorySettingsModel.h"
#include "ui/DesignTokens.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillstead {

MemoryGatherSection::MemoryGatherSection(MemorySettingsModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_toggle = new QCheckBox(toggleText, this);
    m_toggle->setFont(AppFont::geist(13));
    m_error = new QLabel(this);
    m_error->setFont(AppFont::geist(12));
    m_error->setWordWrap(true);
    m_readNow = new QPushButton(readNowText, this);
    m_readNow->setFont(AppFont::geist(12.5));
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_readNow);
    buttonRow->addStretch(1);
    column->addWidget(m_toggle);
    column->addWidget(m_error);
    column->addLayout(buttonRow);

    // clicked, not toggled: the value shown from the server never reaches the model as a change.
    connect(m_toggle, &QCheckBox::clicked, this, [this](bool on) { m_model.setGatherEnabled(on); });
    connect(m_readNow, &QPushButton::clicked, this, [this] { m_model.readNow(); });
    connect(&m_model, &MemorySettingsModel::gatherChanged, this, &MemoryGatherSection::refresh);
    refresh();
}

// Reads the consent as three states: on, off and unknown (an empty optional).
void MemoryGatherSection::refresh()
{
    const std::optional<bool> enabled = m_model.gatherEnabled();
    m_toggle->setChecked(enabled.value_or(true));
    m_toggle->setEnabled(enabled.has_value());
    // An empty optional is not equal to true, so the button is hidden for an unknown consent as
    // well as for one that is off.
    m_readNow->setVisible(enabled == true);
    // A switch alone reads the same off, refused and not known: the line says which.
    const std::optional<QString> &error = m_model.gatherError();
    std::optional<QString> line = error;
    // A refused change keeps its own text. Without one, a line is needed only while the consent is
    // unknown; a known consent with no error leaves the line empty and hidden.
    if (!line && !enabled)
        line = m_model.gatherChecking() ? MemorySettingsModel::consentCheckingText
                                        : MemorySettingsModel::consentUnknownText;
    QPalette palette = m_error->palette();
    palette.setColor(QPalette::WindowText, error ? AppColor::dangerFg() : AppColor::muted());
    m_error->setPalette(palette);
    m_error->setText(line.value_or(QString()));
    m_error->setVisible(line.has_value());
    // The same line goes to screen readers with the switch, and is cleared when there is none.
    m_toggle->setAccessibleDescription(line.value_or(QString()));
}

} // namespace quillstead
