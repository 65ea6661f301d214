/*
 * Stacks a heading, up to two optional texts and then the controls in one column, in the order
 * they are added. The texts are fixed at construction; addContent appends below them, so the
 * calling order is the order on screen.
 */
#include "app/Settings/SettingsSection.h"

#include "ui/DesignTokens.h"
#include "ui/TextLabel.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quillstead {

namespace {

// Word wrap marks the label's height as following its width: its size policy is left as it is, or
// a long text would be cut.
QLabel *wrapping(QLabel *label)
{
    label->setWordWrap(true);
    return label;
}

} // namespace

QFont settingsCaptionFont(qreal size)
{
    QFont font = AppFont::geistMono(size);
    // Absolute spacing adds 0.6 px after a letter whatever the font size; a percentage would grow
    // with it.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    return font;
}

SettingsSection::SettingsSection(const QString &title, const std::optional<QString> &description,
                                 const std::optional<QString> &footnote, QWidget *parent)
    : QWidget(parent)
    , m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("settingsSection"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(spacing);
    m_title
        = textLabel(title, settingsCaptionFont(10.5), AppColor::muted(), QStringLiteral("settingsSectionTitle"), this);
    m_column->addWidget(m_title);
    // An empty string still makes a label and takes up a gap. Only nullopt leaves it out, and then
    // descriptionLabel() returns null.
    if (description) {
        m_description = wrapping(textLabel(*description, AppFont::geist(13), AppColor::muted(),
                                           QStringLiteral("settingsSectionDescription"), this));
        m_column->addWidget(m_description);
    }
    if (footnote) {
        m_footnote = wrapping(textLabel(*footnote, AppFont::geist(12), AppColor::muted2(),
                                        QStringLiteral("settingsSectionFootnote"), this));
        m_column->addWidget(m_footnote);
    }
}

void SettingsSection::addContent(QWidget *widget)
{
    widget->setParent(this);
    m_column->addWidget(widget);
}

void SettingsSection::addContent(QLayout *layout)
{
    // Nesting the layout also moves its widgets into this section. The layout must not have a
    // parent yet.
    m_column->addLayout(layout);
}

} // namespace quillstead
