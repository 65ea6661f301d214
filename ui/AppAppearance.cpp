#include "ui/AppAppearance.h"

#include "ui/DesignTokens.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

namespace quillstead::AppAppearance {

namespace {

// A translucent token laid over an opaque ground, for the palette roles that must be opaque.
QColor over(const QColor &top, const QColor &ground)
{
    const qreal a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + ground.redF() * (1 - a)),
                            float(top.greenF() * a + ground.greenF() * (1 - a)),
                            float(top.blueF() * a + ground.blueF() * (1 - a)));
}

} // namespace

QPalette lightPalette()
{
    QPalette palette;
    const QColor white(255, 255, 255);
    palette.setColor(QPalette::Window, AppColor::bgElev());
    palette.setColor(QPalette::WindowText, AppColor::fg());
    palette.setColor(QPalette::Base, AppColor::paper());
    palette.setColor(QPalette::AlternateBase, AppColor::soft());
    palette.setColor(QPalette::Text, AppColor::fg());
    palette.setColor(QPalette::BrightText, white);
    palette.setColor(QPalette::Button, AppColor::soft());
    palette.setColor(QPalette::ButtonText, AppColor::fg());
    palette.setColor(QPalette::ToolTipBase, AppColor::paper());
    palette.setColor(QPalette::ToolTipText, AppColor::fg());
    palette.setColor(QPalette::PlaceholderText, AppColor::muted2());
    palette.setColor(QPalette::Highlight, AppColor::accent());
    palette.setColor(QPalette::HighlightedText, white);
    palette.setColor(QPalette::Link, AppColor::link());
    palette.setColor(QPalette::LinkVisited, AppColor::link());
    palette.setColor(QPalette::Light, white);
    palette.setColor(QPalette::Midlight, AppColor::soft());
    palette.setColor(QPalette::Mid, over(AppColor::hairlineStrong(), AppColor::bgElev()));
    palette.setColor(QPalette::Dark, AppColor::muted2());
    palette.setColor(QPalette::Shadow, AppColor::muted());
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, AppColor::muted2());
    palette.setColor(QPalette::Disabled, QPalette::Highlight, AppColor::muted2());
    return palette;
}

void install()
{
    AppFont::registerFonts();
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    QApplication::setPalette(lightPalette());
    QApplication::setFont(AppFont::geist(13));
}

} // namespace quillstead::AppAppearance
