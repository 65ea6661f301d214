#include "app/Onboarding/OnboardingViewParts.h"

#include "app/Onboarding/OnboardingLook.h"
#include "app/Onboarding/OnboardingScaffold.h"
#include "ui/BrandMark.h"
#include "ui/SymbolGlyphs.h"
#include "ui/TextLabel.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QVariantAnimation>
#include <cmath>

namespace quillstead {

namespace OnboardingViewParts {

QLabel *paragraph(const QString &text, const QString &objectName, QWidget *parent)
{
    QLabel *label = textLabel(text, OnbFont::sans(15), OnbColor::muted(), objectName, parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter);
    label->setMaximumWidth(540);
    return label;
}

QWidget *tipCard(const QString &objectName, int verticalInset, QWidget *parent)
{
    auto *card = new QWidget(parent);
    card->setObjectName(objectName);
    card->setMaximumWidth(460);
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }")
                            .arg(objectName, OnbColor::bgElev().name(), OnbColor::hairline().name()));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(16, verticalInset, 16, verticalInset);
    row->setSpacing(12);
    row->setAlignment(Qt::AlignTop);
    return card;
}

QWidget *iconTile(const QString &symbol, qreal symbolSize, QWidget *parent)
{
    auto *tile = new QLabel(parent);
    tile->setObjectName(QStringLiteral("iconTile"));
    tile->setFixedSize(28, 28);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(SymbolGlyphs::icon(symbol, symbolSize, OnbColor::accentInk()).pixmap(int(std::ceil(symbolSize))));
    tile->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 8px; }")
                            .arg(OnbColor::accentSoft().name(QColor::HexArgb)));
    return tile;
}

void setHeadline(QLabel *label, const QString &head, const QString &italic, qreal size)
{
    label->setText(onbRunsHtml(CenteredHeadline::runs(head, italic, std::nullopt, size)));
    label->setAccessibleName(head + u' ' + italic);
}

} // namespace OnboardingViewParts

namespace {

QVariantAnimation *repeatingPhase(QWidget *owner, int durationMs)
{
    auto *phase = new QVariantAnimation(owner);
    phase->setStartValue(0.0);
    phase->setEndValue(1.0);
    phase->setDuration(durationMs);
    phase->setEasingCurve(QEasingCurve::OutCubic);
    phase->setLoopCount(-1);
    QObject::connect(phase, &QVariantAnimation::valueChanged, owner, qOverload<>(&QWidget::update));
    phase->start();
    return phase;
}

} // namespace

OnboardingPulseOrbit::OnboardingPulseOrbit(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("provisioningOrbit"));
    setFixedSize(200, 200);
    auto *mark = new BrandMark(80, true, true, this);
    mark->move((width() - mark->sizeHint().width()) / 2, (height() - mark->sizeHint().height()) / 2);
    m_phase = repeatingPhase(this, 2800);
}

bool OnboardingPulseOrbit::isPulsing() const
{
    return m_phase->state() == QAbstractAnimation::Running;
}

void OnboardingPulseOrbit::setPulsing(bool on)
{
    if (on == isPulsing())
        return;
    if (on)
        m_phase->start();
    else
        m_phase->stop();
    update();
}

void OnboardingPulseOrbit::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = rect().center();
    QRadialGradient glow(centre, 100);
    glow.setColorAt(0, OnbColor::accentSoft());
    glow.setColorAt(1, Qt::transparent);
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(centre, 100, 100);

    if (!isPulsing())
        return;
    // Each ring runs 0.93 s behind the one before it in the 2.8 s cycle.
    const double base = m_phase->currentValue().toDouble();
    painter.setBrush(Qt::NoBrush);
    for (int ring = 0; ring < 3; ++ring) {
        double t = base - ring * (0.93 / 2.8);
        t -= std::floor(t);
        QColor colour = OnbColor::accent();
        colour.setAlphaF(0.55 * (1 - t));
        painter.setPen(QPen(colour, 1.5));
        const double radius = 62 * (0.65 + 0.9 * t);
        painter.drawEllipse(centre, radius, radius);
    }
}

OnboardingPulseDot::OnboardingPulseDot(bool animated, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pulseDot"));
    setFixedSize(14, 14);
    if (animated)
        m_phase = repeatingPhase(this, 1800);
}

void OnboardingPulseDot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QPointF centre = rect().center();
    if (m_phase) {
        const double t = m_phase->currentValue().toDouble();
        QColor ring = OnbColor::accent();
        ring.setAlphaF(0.45 * (1 - t));
        painter.setBrush(ring);
        const double radius = 3 * (1 + 1.8 * t);
        painter.drawEllipse(centre, radius, radius);
    }
    painter.setBrush(OnbColor::accent());
    painter.drawEllipse(centre, 3, 3);
}

} // namespace quillstead
