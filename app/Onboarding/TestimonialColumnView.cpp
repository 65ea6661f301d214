#include "app/Onboarding/TestimonialColumnView.h"

#include "app/Onboarding/OnboardingLook.h"
#include "app/Onboarding/SignInRules.h"
#include "platform/Libraries/FreedHeap.h"
#include "ui/DesignTokens.h"
#include "ui/OpacityFade.h"
#include "ui/RoundedPanel.h"
#include "ui/TextLabel.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace quillstead {

namespace {

// The fades at the column's edges and the badge; clicks pass through to the cards.
class ColumnOverlay final : public QWidget
{
public:
    explicit ColumnOverlay(QWidget *parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addStretch(1);
        // A capsule: the radius is clamped to half the height.
        auto *badge = new RoundedPanel(OnbColor::bg(), 1000, OnbColor::hairline(), this);
        m_badge = badge;
        badge->setObjectName(QStringLiteral("testimonialBadge"));
        auto *row = new QHBoxLayout(badge);
        row->setContentsMargins(10, 3, 10, 3);
        row->setSpacing(6);
        QFont starsFont = AppFont::system(9);
        starsFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
        row->addWidget(
            textLabel(SignInCopy::stars, starsFont, OnbColor::accent(), QStringLiteral("badgeStars"), badge));
        QFont textFont = OnbFont::mono(10.5);
        textFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
        row->addWidget(textLabel(SignInCopy::operatorsBadge.toUpper(), textFont, OnbColor::muted(),
                                 QStringLiteral("badgeText"), badge));
        layout->addWidget(badge, 0, Qt::AlignHCenter | Qt::AlignBottom);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QColor clear = OnbColor::bg();
        clear.setAlpha(0);
        QLinearGradient top(0, 0, 0, 56);
        top.setColorAt(0, OnbColor::bg());
        top.setColorAt(1, clear);
        painter.fillRect(QRect(0, 0, width(), 56), top);
        // The fade ends above the badge, so no card's text runs on under it.
        const int end = std::max(0, m_badge->geometry().top() - 4);
        QLinearGradient bottom(0, end - 80, 0, end);
        bottom.setColorAt(0, clear);
        bottom.setColorAt(1, OnbColor::bg());
        painter.fillRect(QRect(0, end - 80, width(), 80), bottom);
        painter.fillRect(QRect(0, end, width(), height() - end), OnbColor::bg());
    }

private:
    QWidget *m_badge = nullptr;
};

// While the cards change, the column is painted from pictures of each stack's parts taken as the change
// starts, each part drawn where it is now (the main cards slide) at its stack's opacity. The surface is
// opaque, so the live stacks beneath it are not painted: their opacity effects never render a whole stack
// off-screen at each frame. Once no fade runs, it hides and the new stack paints itself.
class CrossFadeSurface final : public QWidget
{
public:
    explicit CrossFadeSurface(QWidget *column)
        : QWidget(column)
    {
        setObjectName(QStringLiteral("testimonialCrossFade"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_OpaquePaintEvent);
        hide();
    }

    // Paints `stack` from pictures while `fade` runs, above the stacks added before; a stack added again
    // keeps its pictures and its place.
    void add(QWidget *stack, OpacityFade *fade)
    {
        if (!fade->isRunning())
            return;
        connect(fade, &OpacityFade::opacityChanged, this, qOverload<>(&QWidget::update), Qt::UniqueConnection);
        connect(fade->animation(), &QAbstractAnimation::finished, this, &CrossFadeSurface::settle,
                Qt::UniqueConnection);
        for (const Layer &layer : std::as_const(m_layers)) {
            if (layer.stack == stack)
                return;
        }
        Layer layer{stack, fade, {}};
        for (QObject *child : stack->children()) {
            auto *part = qobject_cast<QWidget *>(child);
            if (part && part->isVisibleTo(stack))
                layer.pictures.insert(part, part->grab());
        }
        m_layers.append(layer);
        show();
        update();
    }

    // The live stacks paint themselves again, as they were.
    void stop()
    {
        const bool heldPictures = !m_layers.isEmpty();
        m_layers.clear();
        hide();
        // A column's pictures are megabytes, taken again at every change: handed back, the screen's
        // idle memory stays what it was before the first change.
        if (heldPictures)
            FreedHeap::release();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), OnbColor::bg());
        for (const Layer &layer : std::as_const(m_layers)) {
            if (!layer.stack || !layer.fade)
                continue;
            painter.setOpacity(layer.fade->opacity());
            const QPoint origin = layer.stack->pos() - pos(); // both on the column
            // In the stack's own order: a main card raised to slide passes over the small cards.
            for (QObject *child : layer.stack->children()) {
                auto *part = qobject_cast<QWidget *>(child);
                const auto picture = part ? layer.pictures.constFind(part) : layer.pictures.constEnd();
                if (picture != layer.pictures.constEnd())
                    painter.drawPixmap(origin + part->pos(), *picture);
            }
        }
    }

private:
    struct Layer
    {
        QPointer<QWidget> stack;
        QPointer<OpacityFade> fade;
        QHash<QWidget *, QPixmap> pictures;
    };

    // Stops once no fade runs.
    void settle()
    {
        for (const Layer &layer : std::as_const(m_layers)) {
            if (layer.stack && layer.fade && layer.fade->isRunning())
                return;
        }
        stop();
    }

    QList<Layer> m_layers;
};

QWidget *cardStack(QWidget *parent, QVBoxLayout *&rows)
{
    auto *stack = new QWidget(parent);
    rows = new QVBoxLayout(stack);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);
    return stack;
}

} // namespace

TestimonialColumnView::TestimonialColumnView(TestimonialPhotoCache &photos, QList<OnbTestimonial> roster,
                                             QWidget *parent)
    : QWidget(parent)
    , m_photos(photos)
    , m_roster(std::move(roster))
{
    Q_ASSERT(!m_roster.isEmpty());
    setObjectName(QStringLiteral("testimonialColumn"));
    setFixedWidth(columnWidth);
    m_crossFade = new CrossFadeSurface(this);
    m_overlay = new ColumnOverlay(this);
    rebuild();
}

void TestimonialColumnView::setCycle(qint64 cycle)
{
    if (cycle == m_cycle)
        return;
    m_cycle = cycle;
    rebuild();
}

QList<QString> TestimonialColumnView::shownNames() const
{
    // Read off the cards themselves, whose accessible names begin with the person's name.
    QList<QWidget *> cards;
    for (MiniTestimonialCard *card : m_above)
        cards.append(card);
    cards.append(m_main);
    for (MiniTestimonialCard *card : m_below)
        cards.append(card);
    QList<QString> names;
    for (const QWidget *card : cards)
        names.append(card->accessibleName().section(QStringLiteral(": "), 0, 0));
    return names;
}

void TestimonialColumnView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeCards();
    m_crossFade->setGeometry(rect());
    m_overlay->setGeometry(rect());
}

void TestimonialColumnView::placeCards()
{
    // Cards keep their heights: a short column crops the stack evenly at both faded edges.
    const int stackHeight = std::max(height(), m_cards->sizeHint().height());
    m_cards->setGeometry(0, (height() - stackHeight) / 2, width(), stackHeight);
}

void TestimonialColumnView::rebuild()
{
    QWidget *outgoing = m_cards;
    QWidget *outgoingMain = m_main;
    m_above.clear();
    m_below.clear();
    m_cards = new QWidget(this);
    auto *column = new QVBoxLayout(m_cards);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addStretch(1);

    const SignInRules::TestimonialColumn picks = SignInRules::testimonialColumn(m_cycle, int(m_roster.size()));
    QVBoxLayout *rows = nullptr;
    QWidget *above = cardStack(m_cards, rows);
    for (const int index : picks.above) {
        m_above.append(new MiniTestimonialCard(m_photos, m_roster.at(index), true, above));
        rows->addWidget(m_above.last());
    }
    column->addWidget(above);
    // The small stacks sit 8 points further out than the spacing alone puts them.
    column->addSpacing(8);
    m_main = new MainTestimonialCard(m_photos, m_roster.at(picks.main), m_cards);
    column->addWidget(m_main);
    column->addSpacing(8);
    QWidget *below = cardStack(m_cards, rows);
    for (const int index : picks.below) {
        m_below.append(new MiniTestimonialCard(m_photos, m_roster.at(index), true, below));
        rows->addWidget(m_below.last());
    }
    column->addWidget(below);
    column->addStretch(1);

    placeCards();
    m_cards->show();
    if (outgoing) {
        retire(outgoing);
        if (m_animated && Transitions::play() && isVisible()) {
            slide(m_main, true);
            slide(outgoingMain, false);
        }
    }
    m_crossFade->raise();
    m_overlay->raise();
}

void TestimonialColumnView::slide(QWidget *card, bool entering)
{
    // A card replaced while still sliding moves on from where it is.
    if (auto *running = card->findChild<QPropertyAnimation *>(QString(), Qt::FindDirectChildrenOnly))
        delete running;
    QWidget *stack = card->parentWidget();
    if (entering)
        stack->layout()->activate();
    const QPoint here = card->pos();
    const QPoint atEdge(here.x(), stack->mapFrom(this, QPoint(0, height())).y());
    auto *move = new QPropertyAnimation(card, "pos", card);
    move->setDuration(changeMs);
    move->setEasingCurve(Transitions::easeOut());
    move->setStartValue(entering ? atEdge : here);
    move->setEndValue(entering ? here : atEdge);
    // Rising from the edge, the card passes over the small cards below it.
    card->raise();
    if (entering) {
        // A resize while it moved leaves the layout's word on where the card rests.
        connect(move, &QAbstractAnimation::finished, stack, [stack] { stack->layout()->invalidate(); });
    }
    move->start(QAbstractAnimation::DeleteWhenStopped);
}

void TestimonialColumnView::retire(QWidget *outgoing)
{
    auto *surface = static_cast<CrossFadeSurface *>(m_crossFade);
    if (!m_animated) {
        surface->stop(); // the live cards paint themselves again
        delete outgoing;
        return;
    }
    // The old cards stay beneath the new ones until they have faded; clicks reach only the new.
    outgoing->setAttribute(Qt::WA_TransparentForMouseEvents);
    outgoing->stackUnder(m_cards);
    // A column replaced while still fading in fades out from where it is.
    auto *out = outgoing->findChild<OpacityFade *>(QString(), Qt::FindDirectChildrenOnly);
    if (!out)
        out = new OpacityFade(outgoing, 1, changeMs); // parent: outgoing
    out->animation()->setEasingCurve(Transitions::easeOut());
    out->fadeTo(0, [outgoing] { outgoing->deleteLater(); });
    auto *in = new OpacityFade(m_cards, 0, changeMs); // parent: m_cards
    in->animation()->setEasingCurve(Transitions::easeOut());
    in->fadeTo(1);
    surface->add(outgoing, out);
    surface->add(m_cards, in);
}

} // namespace quillstead
