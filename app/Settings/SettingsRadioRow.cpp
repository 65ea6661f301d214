#include "app/Settings/SettingsRadioRow.h"

#include "ui/DesignTokens.h"
#include "ui/SymbolGlyphs.h"
#include "ui/TextLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quillstead {

namespace {

QLabel *passive(QLabel *label)
{
    // The row takes every click, the labels none.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

SettingsRadioRow::SettingsRadioRow(bool selected, const QString &name, const QString &subtitle, QWidget *parent)
    : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("settingsRadioRow"));
    // Checkable and exclusive among its siblings: a screen reader hears a radio button, chosen or not,
    // and the arrow keys move between the choices. The owner's model decides what is chosen.
    setCheckable(true);
    setAutoExclusive(true);
    setChecked(selected);
    setText(name);
    setAccessibleName(name);
    setAccessibleDescription(subtitle);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    m_symbol = passive(new QLabel(this));
    m_symbol->setObjectName(QStringLiteral("settingsRadioSymbol"));
    m_symbol->setFont(SymbolGlyphs::font(15));
    // Inside a button a label draws in the button's text role, which would hide the chosen one's colour.
    m_symbol->setForegroundRole(QPalette::WindowText);
    row->addWidget(m_symbol, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(passive(
        textLabel(name, AppFont::geist(13, QFont::Medium), AppColor::fg(), QStringLiteral("settingsRadioName"), this)));
    m_subtitle = passive(
        textLabel(subtitle, AppFont::geist(12), AppColor::muted(), QStringLiteral("settingsRadioSubtitle"), this));
    m_subtitle->setWordWrap(true);
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    restyle();
}

void SettingsRadioRow::setSelected(bool selected)
{
    if (isChecked() == selected)
        return;
    // An exclusive button refuses to be unchecked, and a stored choice may match no row at all.
    setAutoExclusive(false);
    setChecked(selected);
    setAutoExclusive(true);
    restyle();
}

void SettingsRadioRow::nextCheckState()
{
    // A click asks for the choice; the row shows it once the owner has made it.
}

QString SettingsRadioRow::subtitle() const
{
    return m_subtitle->text();
}

QSize SettingsRadioRow::sizeHint() const
{
    return layout()->sizeHint();
}

QSize SettingsRadioRow::minimumSizeHint() const
{
    return layout()->minimumSize();
}

void SettingsRadioRow::restyle()
{
    const bool selected = isChecked();
    m_symbol->setText(SymbolGlyphs::text(selected ? u"largecircle.fill.circle" : u"circle"));
    QPalette palette = m_symbol->palette();
    palette.setColor(QPalette::WindowText, selected ? AppColor::accent() : AppColor::muted());
    m_symbol->setPalette(palette);
    setProperty("selected", selected);
}

} // namespace quillstead
