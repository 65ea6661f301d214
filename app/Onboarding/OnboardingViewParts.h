#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QVariantAnimation;

namespace quillstead {

// Pieces the waitlist and provisioning screens share beyond the onboarding look.
namespace OnboardingViewParts {

// A centred paragraph in the muted colour, 15 regular, at most 540 wide, wrapped in full.
QLabel *paragraph(const QString &text, const QString &objectName, QWidget *parent);
// A rounded card at most 460 wide with a horizontal layout (top aligned, 12 apart); vertical inset as given.
QWidget *tipCard(const QString &objectName, int verticalInset, QWidget *parent);
// The 28-point accent tile holding a symbol.
QWidget *iconTile(const QString &symbol, qreal symbolSize, QWidget *parent);
// Headline runs for a label that changes its headline.
void setHeadline(QLabel *label, const QString &head, const QString &italic, qreal size);

} // namespace OnboardingViewParts

// Three rings that grow and fade around the brand mark, one after another, while work goes on.
class OnboardingPulseOrbit final : public QWidget
{
    Q_OBJECT
public:
    explicit OnboardingPulseOrbit(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {200, 200}; }
    bool isPulsing() const;
    // Still when the work it stands for has stopped.
    void setPulsing(bool on);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVariantAnimation *m_phase = nullptr; // parent: this; 2.8 s, repeating
};

// The live rail's dot: a still 6-point dot, and when animated a ring behind it that grows to 2.8
// times its size and fades, every 1.8 s.
class OnboardingPulseDot final : public QWidget
{
    Q_OBJECT
public:
    explicit OnboardingPulseDot(bool animated, QWidget *parent = nullptr);
    bool isAnimated() const { return m_phase != nullptr; }
    QSize sizeHint() const override { return {14, 14}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVariantAnimation *m_phase = nullptr; // parent: this; none with reduced motion
};

} // namespace quillstead
