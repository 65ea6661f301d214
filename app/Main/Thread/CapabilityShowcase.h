/*
 * Declares an example task as plain data, a button that shows one, and the widget that holds them.
 * A card keeps its own copy of its vignette, and a choice leaves the strip as the prompt text
 * carried by `picked`.
 */
#pragma once

// Six example tasks as small cards in a sideways strip; clicking one hands its prompt to the owner.

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QWidget>

#include <optional>

namespace quillstead {

struct Vignette
{
    enum class Punch { done, locked };

    QString id;
    QString eyebrow;
    // A function rather than a stored colour, so the hue is looked up when it is called.
    const QColor &(*hue)();
    std::optional<QString> userLine;
    QString ondiLine;
    bool showsCart = false;
    Punch punch = Punch::done;
    QString punchText;
    QString footer;
    QString prompt;

    static const QList<Vignette> &all();
};

class VignetteCard : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr QSize cardSize{260, 200};

    explicit VignetteCard(const Vignette &vignette, QWidget *parent = nullptr);
    // The reference points into the card and is valid only while the card lives.
    const Vignette &vignette() const { return m_vignette; }
    QSize sizeHint() const override { return cardSize; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Vignette m_vignette;
};

class CapabilityShowcase : public QWidget
{
    Q_OBJECT
public:
    explicit CapabilityShowcase(QWidget *parent = nullptr);
    QList<VignetteCard *> cards() const;

Q_SIGNALS:
    void picked(const QString &prompt);
};

} // namespace quillstead
