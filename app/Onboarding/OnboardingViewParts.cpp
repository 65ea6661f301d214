#include "app/Onboarding/OnboardingViewParts.h"

#include "app/Main/Design/AppScrollView.h"
#include "ui/BrandMark.h"
#include "ui/DesignTokens.h"
#include "ui/TextLabel.h"

#include <QEasingCurve>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace quillstead {

namespace OnboardingViewParts {

QFont mono(qreal size)
{
    if (AppFont::availableFaces().contains(QString::fromLatin1(AppFont::geistMonoRegular)))
        return AppFont::geistMono(size);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(size);
    return font;
}

QString stepText(int number, int count)
{
    return QStringLiteral("Step %1 of %2").arg(number).arg(count);
}

QLabel *windowHeader(const QString &title, QBoxLayout *into, QWidget *parent)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(20, 14, 20, 0);
    row->addWidget(textLabel(title, AppFont::geist(13, QFont::Medium), AppColor::fg(),
                             QStringLiteral("onboardingWindowTitle"), parent));
    row->addStretch();
    QLabel *counter
        = textLabel(QString(), mono(10.5), AppColor::muted2(), QStringLiteral("onboardingStepCounter"), parent);
    row->addWidget(counter);
    into->addLayout(row);
    return counter;
}

QLabel *centeredHeadline(const QString &head, const QString &italic, qreal size, QWidget *parent,
                         const std::optional<QString> &tail)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QStringLiteral("centeredHeadline"));
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter);
    label->setMaximumWidth(int(size * 18));
    label->setFont(AppFont::geist(size, QFont::Medium));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, AppColor::fg());
    label->setPalette(palette);
    setHeadline(label, head, italic, size, tail);
    return label;
}

void setHeadline(QLabel *label, const QString &head, const QString &italic, qreal size,
                 const std::optional<QString> &tail)
{
    const QFont serif = AppFont::serif(size);
    QString html = QStringLiteral("%1 <span style=\"font-family:'%2'; font-style:italic;\">%3</span>")
                       .arg(head.toHtmlEscaped(), serif.family(), italic.toHtmlEscaped());
    if (tail)
        html += QStringLiteral(" ") + tail->toHtmlEscaped();
    label->setText(html);
    label->setAccessibleName(head + u' ' + italic + (tail ? u' ' + *tail : QString()));
}

QLabel *centeredSubtitle(const QString &text, QWidget *parent)
{
    QLabel *label = textLabel(text, AppFont::geist(16), AppColor::muted(), QStringLiteral("centeredSubtitle"), parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter);
    label->setMaximumWidth(540);
    return label;
}

QLabel *paragraph(const QString &text, const QString &objectName, QWidget *parent)
{
    QLabel *label = textLabel(text, AppFont::geist(15), AppColor::muted(), objectName, parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter);
    label->setMaximumWidth(540);
    return label;
}

QAbstractButton *button(const QString &title, bool primary, const QString &objectName, QWidget *parent)
{
    auto *button = new QPushButton(title, parent);
    button->setObjectName(objectName);
    button->setAccessibleName(title);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(AppFont::geist(primary ? 15 : 13, QFont::Medium));
    button->setMinimumHeight(primary ? 44 : 32);
    button->setStyleSheet(primary ? QStringLiteral("QPushButton { background: %1; color: white; border: none; "
                                                   "border-radius: 10px; padding: 0 22px; }")
                                        .arg(AppColor::fg().name())
                                  : QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px "
                                                   "solid %2; border-radius: 8px; padding: 0 14px; }")
                                        .arg(AppColor::fg().name(), AppColor::hairline().name()));
    return button;
}

QWidget *tipCard(const QString &objectName, QWidget *parent)
{
    auto *card = new QWidget(parent);
    card->setObjectName(objectName);
    card->setMaximumWidth(460);
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }")
                            .arg(objectName, AppColor::bgElev().name(), AppColor::hairline().name()));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(12);
    row->setAlignment(Qt::AlignTop);
    return card;
}

void stylePill(QLabel *pill, ProvisioningRules::PillState state)
{
    using S = ProvisioningRules::PillState;
    const QColor fill = state == S::current ? AppColor::accentSoft() : AppColor::bgElev();
    const QColor text = state == S::current ? AppColor::accentInk()
        : state == S::done                  ? AppColor::fgSoft()
                                            : AppColor::muted();
    const QColor border = state == S::current ? QColor(Qt::transparent) : AppColor::hairline();
    pill->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border: 1px solid %3; border-radius: 12px; "
                                       "padding: 6px 12px; }")
                            .arg(fill.name(QColor::HexArgb), text.name(), border.name(QColor::HexArgb)));
}

QWidget *scrolling(QWidget *column, QWidget *parent)
{
    auto *scroll = new AppScrollView(ScrollerChrome::automatic, column, parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    return scroll;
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

void OnboardingPulseOrbit::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = rect().center();
    QRadialGradient glow(centre, 100);
    glow.setColorAt(0, AppColor::accentSoft());
    glow.setColorAt(1, Qt::transparent);
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(centre, 100, 100);

    // Each ring starts 0.93 s after the one before it in the 2.8 s cycle.
    const double base = m_phase->currentValue().toDouble();
    painter.setBrush(Qt::NoBrush);
    for (int ring = 0; ring < 3; ++ring) {
        double t = base - ring * (0.93 / 2.8);
        t -= std::floor(t);
        QColor colour = AppColor::accent();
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
        QColor ring = AppColor::accent();
        ring.setAlphaF(0.45 * (1 - t));
        painter.setBrush(ring);
        const double radius = 3 * (1 + 1.8 * t);
        painter.drawEllipse(centre, radius, radius);
    }
    painter.setBrush(AppColor::accent());
    painter.drawEllipse(centre, 3, 3);
}

} // namespace quillstead
