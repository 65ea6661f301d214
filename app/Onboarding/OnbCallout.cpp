/*
 * Builds one notice row, the mark on the left and the title above the body on the right, and fills
 * it later. The labels start empty, so a caller follows construction with set, which may be called
 * again to turn the same widget into another notice.
 */
#include "app/Onboarding/OnbCallout.h"

#include "app/Onboarding/OnboardingChrome.h"
#include "ui/SymbolGlyphs.h"
#include "ui/TextLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quillstead {

OnbCallout::OnbCallout(const QString &objectName, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(objectName);
    // Has Qt paint the style sheet's background for a plain QWidget subclass. The rule below is
    // tied to the object name, so the fill does not spread to the labels inside.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(
        QStringLiteral("#%1 { background: %2; border-radius: 12px; }").arg(objectName, OnbColor::soft().name()));
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(16, 12, 16, 12);
    line->setSpacing(14);
    m_mark = new QLabel(this);
    m_mark->setObjectName(QStringLiteral("calloutMark"));
    m_mark->setFont(SymbolGlyphs::font(20));
    m_mark->setStyleSheet(QStringLiteral("color: %1;").arg(OnbColor::accent().name()));
    line->addWidget(m_mark);
    auto *text = new QVBoxLayout;
    text->setSpacing(3);
    m_title
        = textLabel(QString(), OnbFont::sans(14, QFont::Medium), OnbColor::fg(), QStringLiteral("calloutTitle"), this);
    m_body = textLabel(QString(), OnbFont::sans(12.5), OnbColor::fgSoft(), QStringLiteral("calloutBody"), this);
    m_body->setWordWrap(true);
    text->addWidget(m_title);
    text->addWidget(m_body);
    line->addLayout(text, 1);
}

void OnbCallout::set(Mark mark, const QString &title, const QString &body)
{
    // Any mark other than relaunch gets the exclamation glyph.
    m_mark->setText(
        SymbolGlyphs::text(mark == Mark::relaunch ? u"arrow.clockwise.circle.fill" : u"exclamationmark.circle.fill"));
    m_title->setText(title);
    m_body->setText(body);
}

} // namespace quillstead
