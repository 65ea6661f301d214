/*
 * Builds the small widgets that the provider groups are put together from. The functions create a
 * widget under the given parent, style it and hand it back, keeping no state between calls; only
 * the layout accessor creates nothing. A group is started with the frame, whose column then takes
 * a header row, the account rows and the footer parts from top to bottom. The object names set
 * here identify the parts in the widget tree.
 */
#include "app/Main/Integrations/IntegrationGroupParts.h"

#include "app/Main/Design/AccentPillButton.h"
#include "app/Main/Design/PlainTextButton.h"
#include "core/Actions/Integrations/IntegrationsSheetRules.h"
#include "ui/ActivitySpinner.h"
#include "ui/DesignTokens.h"
#include "ui/LineLimitedText.h"
#include "ui/SymbolGlyphs.h"
#include "ui/SymbolTextButton.h"
#include "ui/TextLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace quillstead::IntegrationGroupParts {

namespace {

// Paints its own rounded square instead of using a style sheet. A symbol wins over the letter: the
// letter is drawn only when the symbol string is empty, which is how the catalogue groups ask for
// a monogram.
class Tile final : public QWidget
{
public:
    Tile(QColor fill, QString symbol, QString letter, QWidget *parent)
        : QWidget(parent)
        , m_fill(std::move(fill))
        , m_symbol(std::move(symbol))
        , m_letter(std::move(letter))
    {
        setFixedSize(36, 36);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Without this the painter's default pen would draw a thin outline around the fill.
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_fill);
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
        if (!m_symbol.isEmpty()) {
            SymbolGlyphs::draw(painter, QRectF(rect()), m_symbol, 16, Qt::white);
            return;
        }
        painter.setPen(Qt::white);
        painter.setFont(AppFont::geist(16, QFont::DemiBold));
        painter.drawText(rect(), Qt::AlignCenter, m_letter);
    }

private:
    QColor m_fill;
    QString m_symbol;
    QString m_letter;
};

} // namespace

RoundedPanel *frame(const QString &objectName, QWidget *parent)
{
    // The corner radius of 12 is also the one the sheet's focus ring is drawn with, so the two
    // have to change together to stay aligned.
    auto *panel = new RoundedPanel(AppColor::soft(), 12, std::nullopt, parent);
    panel->setObjectName(objectName);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(10);
    return panel;
}

QVBoxLayout *column(RoundedPanel *frame)
{
    // The cast is unchecked and holds only for panels made by frame(), which installs a
    // QVBoxLayout. A panel with another kind of layout, such as an account row, must not be passed
    // here.
    return static_cast<QVBoxLayout *>(frame->layout());
}

QWidget *headerRow(QWidget *tileWidget, const QString &title, const QString &subtitle, QWidget *action, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("groupHeader"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    // Adding a widget to the layout makes it a child of the row, so the tile and the action go
    // away with the row even when they were created under the frame.
    layout->addWidget(tileWidget, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(
        textLabel(title, AppFont::geist(14, QFont::DemiBold), AppColor::fg(), QStringLiteral("groupTitle"), row));
    QLabel *sub = textLabel(subtitle, AppFont::geist(12), AppColor::muted(), QStringLiteral("groupSubtitle"), row);
    sub->setWordWrap(true);
    texts->addWidget(sub);
    // The texts take all the spare width. That gives the wrapping subtitle its room and pushes the
    // action to the right edge.
    layout->addLayout(texts, 1);
    if (action)
        layout->addWidget(action, 0, Qt::AlignTop);
    return row;
}

QWidget *tile(const QColor &fill, const QString &symbol, const QString &letter, QWidget *parent)
{
    return new Tile(fill, symbol, letter, parent);
}

AccentPillButton *connectButton(QWidget *parent)
{
    auto *button = new AccentPillButton(QStringLiteral("Connect"), AppFont::geist(12.5, QFont::Medium),
                                        QMargins(12, 5, 12, 5), parent);
    button->setObjectName(QStringLiteral("connectButton"));
    button->setCornerRadius(6);
    return button;
}

QWidget *headerSpinner(QWidget *parent)
{
    auto *spinner = new ActivitySpinner(12, parent);
    spinner->setObjectName(QStringLiteral("headerSpinner"));
    return spinner;
}

PlainTextButton *borderedButton(const QString &text, const QString &objectName, bool small, const QColor &tint,
                                QWidget *parent)
{
    PlainTextButton::Look look;
    // The small form uses 11 point text with tighter padding, the normal one 12.5. Only the font
    // and the padding depend on the flag; colours and corner radius are shared.
    look.font = AppFont::geist(small ? 11 : 12.5, QFont::Medium);
    look.colour = tint;
    look.fill = AppColor::bgElev();
    look.border = AppColor::hairlineStrong();
    look.padding = small ? QMargins(8, 3, 8, 3) : QMargins(10, 4, 10, 4);
    look.radius = 6;
    auto *button = new PlainTextButton(text, look, parent);
    button->setObjectName(objectName);
    return button;
}

QWidget *waitingLine(QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setObjectName(QStringLiteral("waitingLine"));
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto *spinner = new ActivitySpinner(12, line);
    spinner->setFixedSize(12, 12);
    layout->addWidget(spinner);
    QLabel *text = textLabel(IntegrationsSheetRules::waitingText, AppFont::geist(11), AppColor::muted(),
                             QStringLiteral("waitingText"), line);
    text->setWordWrap(true);
    // The stretch hands the text all the width the spinner leaves, so it wraps only when the line
    // is really full.
    layout->addWidget(text, 1);
    return line;
}

LineLimitedText *errorText(const QString &message, QWidget *parent)
{
    auto *text = new LineLimitedText(parent);
    text->setObjectName(QStringLiteral("groupError"));
    text->setTextFont(AppFont::geist(11));
    text->setColour(AppColor::dangerFg());
    text->setMaximumLines(2);
    text->setText(message);
    return text;
}

SymbolTextButton *addAccountButton(int spacing, QWidget *parent)
{
    SymbolTextButton::Look look;
    look.leadingSymbol = QStringLiteral("plus");
    look.leadingSize = 10;
    look.textFont = AppFont::geist(12);
    look.colour = AppColor::accent();
    look.spacing = spacing;
    auto *button = new SymbolTextButton(look, parent);
    button->setText(QStringLiteral("Add another account"));
    // The accessible name is read back from the button, so this has to come after setText.
    button->setAccessibleName(button->text());
    button->setObjectName(QStringLiteral("addAccountButton"));
    return button;
}

QLabel *primaryChip(const QFont &font, const QColor &fill, qreal radius, QWidget *parent)
{
    QLabel *chip = textLabel(QStringLiteral("PRIMARY"), font, AppColor::muted(), QStringLiteral("primaryChip"), parent);
    chip->setContentsMargins(5, 2, 5, 2);
    // HexArgb keeps the alpha of the fill, which the plain name would drop: opaque white becomes
    // #ffffffff, half-transparent white #80ffffff. The first arg call fills the colour and the
    // second the radius, so a radius of 7 ends as "border-radius: 7px".
    chip->setStyleSheet(
        QStringLiteral("QLabel { background: %1; border-radius: %2px; }").arg(fill.name(QColor::HexArgb)).arg(radius));
    return chip;
}

} // namespace quillstead::IntegrationGroupParts
