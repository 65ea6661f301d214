#pragma once

#include "app/Main/Design/PlainTextButton.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QTimer;
class QVariantAnimation;

namespace quillstead {

// The pill button of the onboarding screens. Its action is its clicked signal; it honours the disabled
// state by drawing at half opacity and taking no clicks.
class OnbButton : public QPushButton
{
    Q_OBJECT

public:
    enum class Style { primary, accent, ghost, tertiary };

    struct Colours
    {
        QColor text;
        QColor fill;
        std::optional<QColor> outline;
    };

    OnbButton(const QString &title, Style style, bool big = false, QWidget *parent = nullptr);

    Style style() const { return m_style; }
    bool big() const { return m_big; }
    bool fullWidth() const { return m_fullWidth; }
    // Stretches to the width offered, its content centred.
    void setFullWidth(bool fullWidth);
    void setTitle(const QString &title);
    // Shown before or after the title (an icon or a logo); the button takes ownership.
    void setLeading(QWidget *view);
    void setTrailing(QWidget *view);
    QWidget *leading() const { return m_leading; }
    QWidget *trailing() const { return m_trailing; }
    QLabel *titleLabel() const { return m_title; }

    static Colours colours(Style style);
    static QFont titleFont(bool big);
    // The padded row of leading view, title and trailing view (not the stock button's measure).
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    static QMargins padding(bool big);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void place(QWidget *view, int index);

    Style m_style;
    bool m_big;
    bool m_fullWidth = false;
    QHBoxLayout *m_row = nullptr; // parent: this
    QLabel *m_title = nullptr;    // parent: this
    QWidget *m_leading = nullptr; // parent: this
    QWidget *m_trailing = nullptr;
};

// A quiet text link: the title in 13-point sans, muted.
class OnbTextLink : public PlainTextButton
{
    Q_OBJECT

public:
    explicit OnbTextLink(const QString &title, QWidget *parent = nullptr);
};

// "Need help? Email <address>" with a help glyph, for the title bar ("Need help?" without an address). It
// turns accent and underlined under the pointer. Clicking only emits clicked: the owner raises the
// application's help sheet.
class OnbHelpLink : public QAbstractButton
{
    Q_OBJECT

public:
    explicit OnbHelpLink(const std::optional<QString> &supportEmail, QWidget *parent = nullptr);

    bool hovering() const { return m_hovering; }
    QColor currentColour() const;
    QFont currentFont() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void setHovering(bool hovering);

    bool m_hovering = false;
};

// A small accent dot that breathes (scale 0.7 to 1, opacity 0.6 to 1, every second) while on screen.
class LiveDot : public QWidget
{
    Q_OBJECT

public:
    explicit LiveDot(qreal size, QWidget *parent = nullptr);

    // 0 at rest, 1 at full breath.
    qreal pulse() const { return m_pulse; }
    bool animating() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    qreal m_size;
    qreal m_pulse = 0;
    QVariantAnimation *m_breath = nullptr; // parent: this
};

// Short mono notes in a row, separated by small dots.
class TrustLine : public QWidget
{
    Q_OBJECT

public:
    explicit TrustLine(const QStringList &items, QWidget *parent = nullptr);

    int dotCount() const { return m_dots; }

private:
    int m_dots = 0;
};

// "<prefix> Terms of Service and Privacy Policy." with the two phrases linked to the web site's pages,
// set in the muted colour (links too), opened by the desktop's handler.
class AgreeLine : public QLabel
{
    Q_OBJECT

public:
    explicit AgreeLine(const QString &prefix, QWidget *parent = nullptr);
    AgreeLine(const QString &prefix, const QString &webBase, QWidget *parent = nullptr);
};

// Bars that sway on a clock, redrawn at most every 0.08 s while shown.
class WaveformBars : public QWidget
{
    Q_OBJECT

public:
    explicit WaveformBars(int bars, QWidget *parent = nullptr);

    int bars() const { return m_bars; }
    bool running() const;
    // The height of bar i at t seconds counted from 1 January 2001: 4 to 12.
    static qreal barHeight(int index, double seconds);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_bars;
    QTimer *m_tick = nullptr; // parent: this
};

} // namespace quillstead
