/*
 * Shows a row of example cards that scrolls sideways and hands the prompt of a clicked card to
 * whoever listens to picked. The examples come from one fixed table, and each entry decides which
 * parts its card has. A card is a single button whose inner widgets ignore the mouse, with its
 * ground and footer rule painted beneath them. The strip lies in a scroll area without bars, where
 * a fade over the right edge covers the card that is cut off.
 */
#include "app/Main/Thread/CapabilityShowcase.h"

#include "app/Main/Design/CardFrame.h"
#include "ui/BrandMark.h"
#include "ui/DesignTokens.h"
#include "ui/LineLimitedText.h"
#include "ui/RoundedPanel.h"
#include "ui/ScrollAreaAccess.h"
#include "ui/SymbolGlyphs.h"
#include "ui/TextLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace quillstead {

namespace {

// At most `lines` lines of wrapped text; a longer text ends its last line with an ellipsis.
LineLimitedText *limited(const QString &text, const QFont &font, const QColor &colour, int lines, QWidget *parent)
{
    // Every text made here gets the same object name, so looking one up by that name within a card
    // finds several.
    auto *label = new LineLimitedText(parent);
    label->setObjectName(QStringLiteral("vignetteText"));
    label->setTextFont(font);
    label->setColour(colour);
    label->setMaximumLines(lines);
    label->setText(text);
    return label;
}

// The strip's row: cards after a leading inset, a gap apart, and room for the fade after the last.
constexpr int stripLeading = 2;
constexpr int cardGap = 12;
// Serves as the width of the fade and as the margin after the last card. Because the two are
// equal, the last card comes clear of the fade once the strip is scrolled to its end.
constexpr int fadeWidth = 44;

// The strip's trailing fade; clicks pass through to the card beneath.
class Fade : public QWidget
{
public:
    explicit Fade(QWidget *parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedWidth(fadeWidth);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QLinearGradient fade(rect().topLeft(), rect().topRight());
        // The same colour as the strip's other end, with its alpha at zero, so only the opacity
        // changes from left to right. The fade has to match the ground behind the strip to blend
        // into it.
        QColor clear = AppColor::bgElev();
        clear.setAlphaF(0);
        fade.setColorAt(0, clear);
        fade.setColorAt(1, AppColor::bgElev());
        painter.fillRect(rect(), fade);
    }
};

class FadedScroll : public QScrollArea
{
public:
    // The fade is a child of the scroll area itself, not of the row being scrolled, so it stays at
    // the right edge while the cards move beneath it.
    explicit FadedScroll(QWidget *parent)
        : QScrollArea(parent)
        , m_fade(new Fade(this))
    {
        ScrollAreaAccess::holdControls(*this);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        // The strip runs the showcase's whole width; the next card peeks in under the fade, which
        // says there is more to scroll to. Ending the strip on whole cards left a blank band.
        QScrollArea::resizeEvent(event);
        // No layout places the fade, so its position and height are set again on each resize. In a
        // strip 720 wide it starts at 676. Raising it keeps it above the viewport that holds the
        // cards.
        m_fade->setGeometry(width() - m_fade->width(), 0, m_fade->width(), height());
        m_fade->raise();
    }

private:
    Fade *m_fade;
};

} // namespace

// Built on the first call and kept until the program ends, so the returned reference stays valid.
// The order here is the order of the cards in the strip. An entry without a user line gets no
// bubble, and only the dinner entry asks for the cart.
const QList<Vignette> &Vignette::all()
{
    static const QList<Vignette> vignettes{
        {QStringLiteral("dinner"), QStringLiteral("Order dinner"), CardHue::browser,
         QStringLiteral("get me dinner from the usual spot"), QStringLiteral("Cart's ready at your usual spot —"), true,
         Punch::done, QStringLiteral("Approved · order placed"), QStringLiteral("Dinner, handled"),
         QStringLiteral("Order dinner from my usual spot")},
        {QStringLiteral("inbox"), QStringLiteral("Inbox zero"), CardHue::email, std::nullopt,
         QStringLiteral("9 replies drafted and waiting — approve them in Catchup"), false, Punch::done,
         QStringLiteral("Sent 6"), QStringLiteral("Inbox, drafted"),
         QStringLiteral("Draft replies to anything in my inbox that needs one")},
        {QStringLiteral("meeting"), QStringLiteral("Book the meeting"), CardHue::calendar,
         QStringLiteral("find 30 min with Renko this week"), QStringLiteral("Renko's free Thursday afternoon."), false,
         Punch::done, QStringLiteral("Booked Thu 2:30 — invite sent"), QStringLiteral("Meeting, booked"),
         QStringLiteral("Find 30 minutes with Renko this week and book it")},
        {QStringLiteral("retry"), QStringLiteral("It keeps trying"), CardHue::task, std::nullopt,
         QStringLiteral("Site was down — retried at 1:20 and finished."), false, Punch::done,
         QStringLiteral("Receipt's in your email"), QStringLiteral("Follow-through, built in"),
         QStringLiteral("Reorder my usual coffee beans — if the site is down, keep trying until it goes through")},
        {QStringLiteral("vault"), QStringLiteral("Sign-ins handled"), CardHue::integration, std::nullopt,
         QStringLiteral("Signed into your Larderly from the vault."), false, Punch::locked,
         QStringLiteral("Password never left the safe"), QStringLiteral("Passwords, vaulted"),
         QStringLiteral("Save my Larderly login in the vault so you can sign in for me")},
        {QStringLiteral("phone"), QStringLiteral("On your phone too"), CardHue::reminder, std::nullopt,
         QStringLiteral("Approved from your iPhone while you were out."), false, Punch::done,
         QStringLiteral("Nothing waited for your desk"), QStringLiteral("Approvals, anywhere"),
         QStringLiteral("What can I approve from my phone when I'm away from my computer?")},
    };
    return vignettes;
}

// Builds the card from top to bottom: eyebrow, optional user bubble, answer, optional cart, then
// the punch line and footer at the bottom.
VignetteCard::VignetteCard(const Vignette &vignette, QWidget *parent)
    : QAbstractButton(parent)
    , m_vignette(vignette)
{
    setObjectName(QStringLiteral("vignetteCard"));
    // The size does not follow the content. The line limits given to the texts below are what keep
    // a long entry from outgrowing the card, so a higher limit has to be checked against the fixed
    // height.
    setFixedSize(cardSize);
    setCursor(Qt::PointingHandCursor);
    // The footer tells the cards apart; what a press does follows, in words that fit a key as well as a
    // click (the prompt goes into the message box, to be sent or changed).
    setAccessibleName(vignette.footer + QStringLiteral(". ") + vignette.prompt);
    setAccessibleDescription(QStringLiteral("Puts this in your message, ready to send"));
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(13, 12, 13, 11);
    stack->setSpacing(0);
    stack->addWidget(limited(vignette.eyebrow.toUpper(), trackedMono(9.5, 1.2), vignette.hue(), 1, this));
    stack->addSpacing(9);
    if (vignette.userLine) {
        auto *row = new QHBoxLayout;
        row->setSpacing(0);
        // The fixed 24 and the stretch together push the bubble to the right. A short line sits at
        // the right edge, and a long one still leaves at least 24 free on the left.
        row->addSpacing(24);
        row->addStretch();
        auto *bubble = new RoundedPanel(AppColor::soft(), 9, std::nullopt, this);
        auto *inset = new QVBoxLayout(bubble);
        inset->setContentsMargins(9, 5, 9, 5);
        inset->addWidget(limited(*vignette.userLine, AppFont::geist(11), AppColor::fgSoft(), 2, bubble));
        row->addWidget(bubble);
        stack->addLayout(row);
        stack->addSpacing(7);
    }
    auto *ondi = new QHBoxLayout;
    ondi->setSpacing(6);
    auto *mark = new BrandMark(15, true, false, this);
    ondi->addWidget(mark, 0, Qt::AlignTop);
    // The stretch of 1 gives the text all the width that the mark leaves, which it needs for
    // wrapping.
    ondi->addWidget(limited(vignette.ondiLine, AppFont::geist(11), AppColor::fgSoft(), 3, this), 1);
    stack->addLayout(ondi);
    if (vignette.showsCart) {
        stack->addSpacing(7);
        auto *cart = new RoundedPanel(AppColor::bgElev(), 8, AppColor::hairline(), this);
        cart->setObjectName(QStringLiteral("cartMock"));
        auto *cartStack = new QVBoxLayout(cart);
        cartStack->setContentsMargins(9, 7, 9, 7);
        cartStack->setSpacing(4);
        cartStack->addWidget(textLabel(SymbolGlyphs::text(u"cart.fill") + QStringLiteral(" LARDERLY CART"),
                                       trackedMono(8.5, 1.1), CardHue::browser(), QStringLiteral("cartTitle"), cart));
        auto *item = new QHBoxLayout;
        item->addWidget(
            limited(QStringLiteral("Pad see ew + spring rolls"), AppFont::geist(10.5), AppColor::muted(), 1, cart));
        item->addSpacing(8);
        item->addWidget(textLabel(QStringLiteral("$24.77"), AppFont::geist(11, QFont::DemiBold), AppColor::fg(),
                                  QStringLiteral("cartPrice"), cart));
        cartStack->addLayout(item);
        auto *indent = new QHBoxLayout;
        // The mark's 15 and the row spacing of 6 make 21, so the cart lines up with the text
        // beside the mark. A change to either number has to be carried over here.
        indent->addSpacing(21);
        indent->addWidget(cart, 1);
        stack->addLayout(indent);
    }
    // Takes up whatever height the upper parts leave, so the punch line and footer sit at the
    // bottom on every card, with or without a bubble or cart. The 6 after it is the least gap that
    // remains.
    stack->addStretch();
    stack->addSpacing(6);
    // One flag picks the icon, its size, its object name and the colour, which the punch text
    // shares with the icon.
    const bool locked = vignette.punch == Vignette::Punch::locked;
    const QColor punchColour = locked ? AppColor::accentInk() : AppColor::good();
    auto *punch = new QHBoxLayout;
    punch->setSpacing(5);
    auto *punchIcon = textLabel(SymbolGlyphs::text(locked ? u"lock.fill" : u"checkmark.circle.fill"),
                                SymbolGlyphs::font(locked ? 10 : 10.5), punchColour,
                                locked ? QStringLiteral("punchLock") : QStringLiteral("punchCheck"), this);
    punch->addWidget(punchIcon);
    punch->addWidget(limited(vignette.punchText, AppFont::geist(11, QFont::Medium), punchColour, 1, this), 1);
    stack->addLayout(punch);
    // The gap is split by the rule that paintEvent draws 7 above the footer label, which leaves 8
    // between the punch line and the rule. The 7 has to stay the same in both places.
    stack->addSpacing(8 + 7);
    auto *footer = new QHBoxLayout;
    footer->setSpacing(6);
    footer->addWidget(textLabel(vignette.footer, AppFont::geist(11.5, QFont::Medium), AppColor::muted(),
                                QStringLiteral("vignetteFooter"), this));
    footer->addStretch();
    footer->addWidget(textLabel(SymbolGlyphs::text(u"arrow.right"), SymbolGlyphs::font(9), AppColor::muted2(),
                                QStringLiteral("vignetteArrow"), this));
    stack->addLayout(footer);
    // Lets a press anywhere on the card reach the button instead of a label or panel. It covers
    // only children that exist by now, so it has to stay after the last widget is made.
    for (QWidget *child : findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void VignetteCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Leaves the bottom row of pixels out of the card's shape. The ground goes first, since the
    // border would otherwise be painted over.
    const QRectF card = QRectF(rect()).adjusted(0, 0, 0, -1);
    paintCardGround(painter, card, 16);
    strokeCardBorder(painter, card, 16);
    // The footer's rule, over the full width of the row.
    const QWidget *footer = findChild<QWidget *>(QStringLiteral("vignetteFooter"));
    // The label is a direct child of the card, so its y can be used here as it is: a footer at 200
    // puts the rule at 193. The rule starts at 13 and ends 13 before the right edge, in line with
    // the layout's side margins.
    if (footer)
        painter.fillRect(QRect(13, footer->y() - 7, width() - 26, 1), AppColor::hairline());
}

CapabilityShowcase::CapabilityShowcase(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("capabilityShowcase"));
    setMaximumWidth(720);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);
    auto *header = new QVBoxLayout;
    header->setSpacing(5);
    header->addWidget(textLabel(QStringLiteral("WHAT PEOPLE HAND ME"), trackedMono(10, 1.3), AppColor::muted(),
                                QStringLiteral("showcaseCaption"), this));
    header->addWidget(textLabel(QStringLiteral("Real things Ondi does end-to-end. Click one to try it."),
                                AppFont::geist(12.5), AppColor::muted(), QStringLiteral("showcaseLine"), this));
    stack->addLayout(header);
    auto *scroll = new FadedScroll(this);
    scroll->setObjectName(QStringLiteral("showcaseStrip"));
    scroll->setAccessibleName(QStringLiteral("Examples"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Hides the bars without taking away the scroll range, so the strip can still be moved by
    // wheel or touchpad.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *row = new QWidget(scroll);
    auto *cards = new QHBoxLayout(row);
    // The margins of 3 above and below the cards are the 6 added to the strip's fixed height
    // further down.
    cards->setContentsMargins(stripLeading, 3, fadeWidth, 3);
    cards->setSpacing(cardGap);
    for (const Vignette &vignette : Vignette::all()) {
        auto *card = new VignetteCard(vignette, row);
        // The handler keeps its own copy of the prompt, so it needs neither the card nor the table
        // entry when a click comes.
        const QString prompt = vignette.prompt;
        connect(card, &QAbstractButton::clicked, this, [this, prompt] { Q_EMIT picked(prompt); });
        cards->addWidget(card, 0, Qt::AlignTop);
    }
    // Comes after the row has its layout and cards. The scroll area is not told to resize its
    // widget, so the row takes the size its content asks for at this point and can be wider than
    // the strip.
    scroll->setWidget(row);
    scroll->setFixedHeight(VignetteCard::cardSize.height() + 6);
    stack->addWidget(scroll);
}

// Searches the whole tree, because the cards sit inside the scrolled row and are not direct
// children. They remain owned by that row, so callers must not delete them.
QList<VignetteCard *> CapabilityShowcase::cards() const
{
    return findChildren<VignetteCard *>();
}

} // namespace quillstead
