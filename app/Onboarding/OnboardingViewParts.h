#pragma once

#include "app/Onboarding/ProvisioningRules.h"

#include <QFont>
#include <QString>
#include <QWidget>

class QAbstractButton;
class QBoxLayout;
class QLabel;
class QVariantAnimation;

namespace quillstead {

// The small pieces the sign-in, waitlist and provisioning screens share: the window header with
// its step counter, the centred headline with its serif italic run, buttons, the tip card and the
// scrolling column.
namespace OnboardingViewParts {

// "GeistMono-Regular" at the size where the process has it, else the system's fixed-pitch face.
QFont mono(qreal size);
// "Step <number> of <count>".
QString stepText(int number, int count);
// The window's title and step counter above the screen; returns the counter.
QLabel *windowHeader(const QString &title, QBoxLayout *into, QWidget *parent);
// head + " " + the italic run (+ " " + tail), centred, wrapped within size × 18.
QLabel *centeredHeadline(const QString &head, const QString &italic, qreal size, QWidget *parent,
                         const std::optional<QString> &tail = std::nullopt);
// Rewrites a headline made by centeredHeadline.
void setHeadline(QLabel *label, const QString &head, const QString &italic, qreal size,
                 const std::optional<QString> &tail = std::nullopt);
QLabel *centeredSubtitle(const QString &text, QWidget *parent);
// A centred paragraph in the muted colour, at most 540 wide.
QLabel *paragraph(const QString &text, const QString &objectName, QWidget *parent);
QAbstractButton *button(const QString &title, bool primary, const QString &objectName, QWidget *parent);
// A rounded card at most 460 wide with a horizontal layout (top aligned, 12 apart).
QWidget *tipCard(const QString &objectName, QWidget *parent);
void stylePill(QLabel *pill, ProvisioningRules::PillState state);
// The column in the application's themed scroll view.
QWidget *scrolling(QWidget *column, QWidget *parent);

} // namespace OnboardingViewParts

// Three rings that grow and fade around the brand mark, one after another, while work goes on.
class OnboardingPulseOrbit final : public QWidget
{
    Q_OBJECT
public:
    explicit OnboardingPulseOrbit(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {200, 200}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVariantAnimation *m_phase = nullptr; // parent: this; 0..2.8 s, repeating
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
