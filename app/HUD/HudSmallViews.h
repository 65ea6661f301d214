#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QPainter;
class QVariantAnimation;

namespace quillstead {

class Clock;

// The small pieces the voice panel's cards are made of. Sizes are device-independent pixels.

namespace HudColors {
// An sRGB grey of that white level at an opacity.
QColor white(double level, double opacity = 1);
QColor black(double opacity);
QColor systemGrey();
QColor systemRed();
} // namespace HudColors

// A rounded fill with an optional one-pixel border, painted once for its size, scale and colours and
// then drawn as an image: stroking an antialiased path costs many times a blit, and the cards
// repaint with every partial transcript.
class RoundedFillCache
{
public:
    void paint(QPainter &painter, const QRect &rect, qreal radius, const QColor &fill, const QColor &stroke = {});

private:
    QImage m_image;
    qreal m_radius = -1;
    QColor m_fill;
    QColor m_stroke;
};

// A rounded card: fill, hairline and padding (16 horizontal, 14 vertical), at most 560 wide. The
// glass look (dark tint, white hairline) and the light look (light fill, black hairline).
// Which card wears which, one rule for every state: light where the person's words reached a place
// they can use them (typed, delegated, or on the clipboard, also when typing was refused); dark glass
// while the panel works or asks, and where nothing came of the turn (an error, a cancellation). A
// problem leads with the warning tile: accent on the light card (the words are safe, one step cures
// it), red on the dark one (the turn failed). Opaque, it
// is square and its fill solid, for a desktop that shows no translucent pixel as such: the panel is
// then cut to the card's rectangle, and a rounded corner or a tint would come out black.
class HudCardFrame : public QWidget
{
    Q_OBJECT
public:
    enum class Look { glass, light };
    explicit HudCardFrame(Look look, QWidget *parent = nullptr);
    Look look() const { return m_look; }
    void setOpaque(bool opaque);
    bool isOpaque() const { return m_opaque; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Look m_look;
    bool m_opaque = false;
    RoundedFillCache m_ground;
};

// A 36-pixel square of radius 10 with a symbol centred on it, or a child widget in the symbol's place.
class HudIconTile : public QWidget
{
    Q_OBJECT
public:
    HudIconTile(QColor fill, QString symbol, QColor symbolColour, QWidget *parent = nullptr);
    void setFill(const QColor &fill);
    void setSymbol(const QString &symbol, const QColor &colour);
    const QColor &fill() const { return m_fill; }
    const QString &symbol() const { return m_symbol; }
    QSize sizeHint() const override { return {36, 36}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_fill;
    QString m_symbol;
    QColor m_symbolColour;
    RoundedFillCache m_ground;
};

// One key cap: the label in a monospaced medium font on a faint rounded square that widens for a
// longer label.
class HudKeyCap : public QWidget
{
    Q_OBJECT
public:
    enum class Size { small, medium, large };
    HudKeyCap(const QString &label, Size size, QWidget *parent = nullptr);
    void setLabel(const QString &label);
    const QString &label() const { return m_label; }
    void setCapSize(Size size);
    Size capSize() const { return m_size; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static qreal fontSize(Size size);
    static int side(Size size);
    static qreal radius(Size size);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
    Size m_size;
    RoundedFillCache m_ground;
};

// Fourteen bars that ripple with the input level, repainted 30 times a second only while shown.
class Waveform : public QWidget
{
    Q_OBJECT
public:
    static constexpr int bars = 14;
    static constexpr int frameMs = 33;

    Waveform(Clock &clock, QWidget *parent = nullptr);
    void setLevel(float level);
    float level() const { return m_level; }
    const std::array<double, bars> &seeds() const { return m_seeds; }
    bool isTicking() const { return m_tick.isActive(); }
    QSize sizeHint() const override { return {74, 18}; }

    // A bar's height at a time (seconds since 2001-01-01 UTC) for its seed and the level: 3 to 18.
    static double barHeight(double seed, float level, int index, double seconds);
    // Paints the bars for a time into a 74 × 18 box at the painter's origin.
    void paintBars(QPainter &painter, double seconds) const;
    double nowSeconds() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    Clock &m_clock;
    float m_level = 0;
    std::array<double, bars> m_seeds{};
    QTimer m_tick;
};

// Three dots in a row that fade back and forth while shown, the later ones sooner; still, all three are
// at full strength.
class ProcessingDot : public QWidget
{
    Q_OBJECT
public:
    static constexpr int dots = 3;
    static constexpr int dotSize = 5;
    explicit ProcessingDot(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {dots * dotSize + (dots - 1) * 3, dotSize + 2}; }
    qreal phase() const { return m_phase; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QVariantAnimation *m_pulse; // parent: this
    qreal m_phase = 1;          // 0: small and faint, 1: full
};

// The clipboard tile with a check mark that springs in once when shown.
class CopiedBadge : public QWidget
{
    Q_OBJECT
public:
    explicit CopiedBadge(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {36, 36}; }
    qreal pop() const { return m_pop; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QVariantAnimation *m_spring; // parent: this
    qreal m_pop = 0;
};

// The two key caps of the paste shortcut: "Ctrl" and "V".
class PasteHintCap : public QWidget
{
    Q_OBJECT
public:
    // The card it sits on: the light card's keys are dark on light, the glass card's light on dark.
    enum class Ground { light, glass };
    explicit PasteHintCap(QWidget *parent = nullptr);
    PasteHintCap(Ground ground, QWidget *parent);
    static QWidget *cap(const QString &label, QWidget *parent, Ground ground = Ground::light);
};

// Copies a dictation's text as plain text; reads "Copied" with a check mark from the first press on.
class DictationCopyButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit DictationCopyButton(const QString &text, QWidget *parent = nullptr);
    void setCopyText(const QString &text);
    bool isDone() const { return m_done; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void copy();
    QString m_text;
    bool m_done = false;
};

// The microphone in use, on one line shortened in the middle; nothing at all without a name.
class MicNameTag : public QWidget
{
    Q_OBJECT
public:
    explicit MicNameTag(QWidget *parent = nullptr);
    void setName(const std::optional<QString> &name);
    QString shownText() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
};

} // namespace quillstead
