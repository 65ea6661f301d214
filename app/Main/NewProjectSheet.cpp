/*
 * Draws a dimmed backdrop with a centred card, and turns what the user types into a single
 * createRequested signal or a dismissed one. The sheet does not hide itself on either signal: its
 * host answers by calling leave(), which fades it out and then runs the host's callback. enter()
 * and leave() are a pair that share the fade, the modal scope and the mouse attribute, and either
 * may interrupt the other halfway. The name field feeds both the state of the create button and
 * the check made on creation, through the same creatableName rule.
 */
#include "app/Main/NewProjectSheet.h"

#include "app/Main/Design/AccentPillButton.h"
#include "app/Main/Design/BrandGlyphs.h"
#include "app/Main/Design/GlyphButton.h"
#include "core/Services/Coding/TrimmedText.h"
#include "ui/BrandMark.h"
#include "ui/DesignTokens.h"
#include "ui/ModalScope.h"
#include "ui/OpacityFade.h"
#include "ui/RoundedPanel.h"
#include "ui/TextLabel.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace quillstead {

// Builds the card from top to bottom in one column whose spacing is 0, so each gap is the explicit
// addSpacing before a row. The fade and the modal scope come last, since the scope needs the name
// field as its entry point.
NewProjectSheet::NewProjectSheet(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("newProjectSheet"));
    setAttribute(Qt::WA_NoSystemBackground);
    m_card = new RoundedPanel(AppColor::bgElev(), 20, AppColor::hairline(), this); // parent: this
    m_card->setObjectName(QStringLiteral("newProjectCard"));
    auto *shadow = new QGraphicsDropShadowEffect(m_card);
    shadow->setColor(QColor(0, 0, 0, int(0.28 * 255)));
    shadow->setBlurRadius(40);
    shadow->setOffset(0, 20);
    m_card->setGraphicsEffect(shadow);

    auto *column = new QVBoxLayout(m_card);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->addWidget(new BrandMark(30, true, true, m_card), 0, Qt::AlignTop);
    header->addStretch();
    auto *close = new GlyphButton({QStringLiteral("xmark"), 12, AppColor::muted2(), AppColor::soft(), 8}, 28, m_card);
    close->setObjectName(QStringLiteral("newProjectClose"));
    close->setAccessibleName(QStringLiteral("Close"));
    connect(close, &QAbstractButton::clicked, this, &NewProjectSheet::dismiss);
    header->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(header);

    column->addSpacing(16);
    auto *eyebrow = new RoundedPanel(AppColor::accentSoft(), 11, std::nullopt, m_card);
    auto *eyebrowRow = new QHBoxLayout(eyebrow);
    eyebrowRow->setContentsMargins(10, 5, 10, 5);
    eyebrowRow->setSpacing(7);
    eyebrowRow->addWidget(new GlyphIcon(std::nullopt, QStringLiteral("rectangle.stack.fill"), 11, QFont::Normal,
                                        AppColor::accent(), eyebrow));
    QFont mono = AppFont::geistMono(11);
    mono.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    eyebrowRow->addWidget(textLabel(QStringLiteral("NEW PROJECT"), mono, AppColor::accentInk(),
                                    QStringLiteral("newProjectEyebrow"), eyebrow));
    column->addWidget(eyebrow, 0, Qt::AlignLeft);

    column->addSpacing(12);
    auto *title = new QLabel(m_card);
    title->setObjectName(QStringLiteral("newProjectTitle"));
    title->setTextFormat(Qt::RichText);
    title->setWordWrap(true);
    const QFont sans = AppFont::geist(24, QFont::Medium);
    const QFont serif = AppFont::serif(24);
    // The five arguments fill the sans family and size, the serif family and size, and the text
    // colour. %5 stands in both spans, so one argument colours the whole title.
    title->setText(QStringLiteral("<span style=\"font-family:'%1'; font-size:%2pt; font-weight:500; color:%5\">Start a "
                                  "</span><span style=\"font-family:'%3'; font-size:%4pt; font-style:italic; "
                                  "color:%5\">project</span>")
                       .arg(sans.family())
                       .arg(sans.pointSizeF())
                       .arg(serif.family())
                       .arg(serif.pointSizeF())
                       .arg(AppColor::fg().name()));
    column->addWidget(title);

    column->addSpacing(8);
    QLabel *explanation
        = textLabel(QStringLiteral("One thing you're working on, one thread — Ondi keeps the whole "
                                   "conversation and context together, ready whenever you come back "
                                   "to it."),
                    AppFont::geist(13.5), AppColor::muted(), QStringLiteral("newProjectExplanation"), m_card);
    explanation->setWordWrap(true);
    column->addWidget(explanation);

    column->addSpacing(18);
    m_name = new QLineEdit(m_card);
    m_name->setObjectName(QStringLiteral("newProjectName"));
    m_name->setAccessibleName(QStringLiteral("Project name"));
    m_name->setPlaceholderText(QStringLiteral("Website redesign, Q3 launch, house hunt…"));
    m_name->setFont(AppFont::geist(14));
    m_name->setFixedHeight(44);
    m_name->setFrame(false);
    m_name->setTextMargins(14, 0, 14, 0);
    // No colour in the sheet: one there draws the placeholder in half of it, too faint on the field; the
    // palette's text and placeholder colours stand.
    m_name->setStyleSheet(QStringLiteral("QLineEdit { background: %1; border: 1px solid %2; border-radius: 11px; }")
                              .arg(AppColor::soft().name(), AppColor::hairline().name(QColor::HexArgb)));
    connect(m_name, &QLineEdit::returnPressed, this, &NewProjectSheet::create);
    column->addWidget(m_name);

    column->addSpacing(10);
    m_create = new AccentPillButton(QStringLiteral("Create project →"), AppFont::geist(14, QFont::DemiBold),
                                    QMargins(16, 12, 16, 12), m_card);
    m_create->setObjectName(QStringLiteral("newProjectCreate"));
    m_create->setAccessibleName(QStringLiteral("Create project"));
    m_create->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_create->setFixedHeight(44);
    m_create->setCornerRadius(11);
    // The field starts empty and textChanged fires only on a change, so the button has to be
    // disabled by hand at first.
    m_create->setEnabled(false);
    connect(m_create, &QAbstractButton::clicked, this, &NewProjectSheet::create);
    connect(m_name, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_create->setEnabled(creatableName(text).has_value()); });
    column->addWidget(m_create);

    m_fade = new OpacityFade(this, 1, fadeMs);
    m_fade->animation()->setObjectName(QStringLiteral("newProjectSheetFade"));

    setAccessibleName(QStringLiteral("New project"));
    // It dims the whole window it lies in.
    m_scope = new ModalScope(this, parent ? parent : this, ModalScope::Cover::dimmed, [this] { dismiss(); });
    m_scope->setEntry(m_name);
}

std::optional<QString> NewProjectSheet::creatableName(const QString &name)
{
    return trimmedNonEmpty(name);
}

void NewProjectSheet::create()
{
    // The name is taken out before the field is cleared. The button's state is not relied on,
    // because Return in the field arrives here even while the button is disabled.
    const std::optional<QString> name = creatableName(m_name->text());
    if (!name)
        return;
    // Clearing comes before the signal and, through textChanged, disables the button. A second
    // press or Return then finds a blank name and creates nothing, and the sheet is empty when it
    // is next entered.
    m_name->clear();
    Q_EMIT createRequested(*name);
}

// Drops the typed text, so a name that was abandoned does not reappear the next time.
void NewProjectSheet::dismiss()
{
    m_name->clear();
    Q_EMIT dismissed();
}

// Looks at where the fade is heading, not at the present opacity: a sheet at 0.3 on its way in is
// not leaving, while one at 0.9 on its way out is.
bool NewProjectSheet::isLeaving() const
{
    return m_fade->target() == 0;
}

// Also turns back a sheet that is still fading out. In that case it is not hidden, so the opacity
// is left where it is and the fade runs up from there.
void NewProjectSheet::enter()
{
    // Undoes what leave() set; without it a sheet shown again would let clicks through to the
    // window below.
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    if (isHidden())
        m_fade->fadeTo(0); // not shown: lands at once, so it comes in from nothing
    show();
    // showEvent holds the scope too, but a sheet caught while fading out is already visible, so
    // show() sends no event and the hold that leave() released has to be taken again here.
    m_scope->hold();
    m_scope->focusInto();
    m_fade->fadeTo(1);
}

// Input is given up at once and only the picture lingers. The sheet is not hidden here; that is
// left to the callback.
void NewProjectSheet::leave(std::function<void()> gone)
{
    // Clicks reach the window below and keys leave the field while it fades.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_scope->release();
    m_fade->fadeTo(0, std::move(gone));
}

void NewProjectSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // An alpha of 0.42 * 255 = 107.1, cut to 107, over the whole sheet. WA_NoSystemBackground
    // keeps Qt from filling behind it, so the window below shows through.
    painter.fillRect(rect(), QColor(0, 0, 0, int(0.42 * 255)));
}

void NewProjectSheet::mousePressEvent(QMouseEvent *event)
{
    // Presses that the card's children do not take come up to the sheet as well, so the position
    // is tested: inside the card nothing happens, outside it the sheet is dismissed.
    if (!m_card->geometry().contains(event->position().toPoint()))
        dismiss();
}

void NewProjectSheet::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeCard();
}

void NewProjectSheet::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The card is not in a layout of the sheet, so it is placed by hand here and on every resize.
    placeCard();
    m_scope->hold();
}

void NewProjectSheet::hideEvent(QHideEvent *event)
{
    // Covers a sheet hidden without leave(), for example along with its parent, so that it does
    // not keep the keyboard while out of sight.
    m_scope->release();
    QWidget::hideEvent(event);
}

// Centres the card within the margins. A sheet 1280 wide gives min(460, 1224) = 460 at x = 410;
// one 400 wide gives 344 at x = 28. The outer max keeps a sheet narrower than 56 from producing a
// negative width.
void NewProjectSheet::placeCard()
{
    const int cardWidth = std::max(0, std::min(maxCardWidth, width() - 2 * edgeMargin));
    // The title and the explanation wrap, so the height depends on the width and is asked for
    // after it. A result that is not positive means there is no such height, and the size hint is
    // used. Either way the height is capped: a sheet 600 high allows 544.
    const int wrappedHeight = m_card->heightForWidth(cardWidth);
    const int cardHeight = std::min(wrappedHeight > 0 ? wrappedHeight : m_card->sizeHint().height(),
                                    std::max(0, height() - 2 * edgeMargin));
    m_card->setGeometry((width() - cardWidth) / 2, (height() - cardHeight) / 2, cardWidth, cardHeight);
}

} // namespace quillstead
