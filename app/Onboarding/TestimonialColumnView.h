#pragma once

#include "app/Onboarding/OnboardingTestimonials.h"

#include <QEasingCurve>
#include <QList>
#include <QWidget>

class QVBoxLayout;

namespace quillstead {

// The sign-in screen's right-hand column: for a rotation count, two faded cards above, the main card and
// three faded cards below (the roster wraps both ways), under a fade at the top and bottom edges and the
// rating badge. Every change of the count replaces the cards: the new ones fade in over the old ones,
// which fade out, and the new main card rises from the column's bottom edge as the old one sinks to it,
// in 0.45 s ease-out; at once where the desktop asks for less motion. Values in; nothing out.
class TestimonialColumnView final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int columnWidth = 520;
    static constexpr int changeMs = 450;

    // `roster` must not be empty; `photos` outlives the view.
    TestimonialColumnView(TestimonialPhotoCache &photos, QList<OnbTestimonial> roster, QWidget *parent = nullptr);

    void setCycle(qint64 cycle);
    // Off: a change swaps the cards at once.
    void setAnimated(bool animated) { m_animated = animated; }
    qint64 cycle() const { return m_cycle; }

    MainTestimonialCard *mainCard() const { return m_main; }
    const QList<MiniTestimonialCard *> &aboveCards() const { return m_above; }
    const QList<MiniTestimonialCard *> &belowCards() const { return m_below; }
    // The roster entry each card shows, in the column's order (above, main, below).
    QList<QString> shownNames() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void placeCards();
    void retire(QWidget *outgoing);
    // Moves a main card between its place and the column's bottom edge.
    void slide(QWidget *card, bool entering);

    TestimonialPhotoCache &m_photos;
    QList<OnbTestimonial> m_roster;
    qint64 m_cycle = 0;
    bool m_animated = true;
    QWidget *m_cards = nullptr;     // parent: this
    QWidget *m_crossFade = nullptr; // parent: this; above the cards while they change
    QWidget *m_overlay = nullptr;   // parent: this; above the cards
    MainTestimonialCard *m_main = nullptr;
    QList<MiniTestimonialCard *> m_above;
    QList<MiniTestimonialCard *> m_below;
};

} // namespace quillstead
