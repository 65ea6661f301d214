/*
 * Builds the tour's two cards, the callout and the welcome card, and paints their frames; it also
 * turns the script's inline markdown into rich text and paints the dim with its cut-out. Each card
 * lays out its labels and buttons once, in its constructor, from a Content passed by value. The
 * callbacks are moved out of that Content into the buttons' click connections, so a press runs the
 * caller's function directly. What a card shows is therefore fixed when it is made, and its height
 * follows from its width through the layout.
 */
#include "app/Main/Tour/TourViews.h"

#include "app/Main/Design/BrandGlyphs.h"
#include "app/Main/Design/CardFrame.h"
#include "app/Main/Design/PlainTextButton.h"
#include "core/Chat/Markdown/MarkdownInline.h"
#include "core/Chat/Markdown/MarkdownSpeech.h"
#include "ui/DesignTokens.h"
#include "ui/TextLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace quillstead {

QString TourMarkdown::html(const QString &markdown)
{
    const InlineText parsed = MarkdownInline::attributed(markdown);
    QString out;
    for (const InlineRun &run : parsed.runs) {
        // Escaping has to come before the tags are added, or the tags themselves would show as
        // text. The line breaks are replaced after it for the same reason, and because rich text
        // would fold a bare newline into a space.
        QString piece = parsed.text.mid(run.start, run.length).toHtmlEscaped();
        piece.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
        // Each run is closed before the next begins, and the fixed order of these tests keeps the
        // tags well nested: a run both strong and emphasised gets its bold outside its italics.
        if (run.styles.testFlag(InlineStyle::code))
            piece = QStringLiteral("<code>") + piece + QStringLiteral("</code>");
        if (run.styles.testFlag(InlineStyle::emphasis))
            piece = QStringLiteral("<i>") + piece + QStringLiteral("</i>");
        if (run.styles.testFlag(InlineStyle::strong))
            piece = QStringLiteral("<b>") + piece + QStringLiteral("</b>");
        if (run.styles.testFlag(InlineStyle::strikethrough))
            piece = QStringLiteral("<s>") + piece + QStringLiteral("</s>");
        out += piece;
    }
    return out;
}

void paintTourScrim(QPainter &painter, const QRectF &area, const std::optional<QRectF> &hole, qreal radius)
{
    QPainterPath path;
    // Under the odd-even rule a point inside both shapes is left unpainted, which opens the
    // cut-out. The hole should lie within the area, since a part beyond it would be inside one
    // shape only and be painted dark.
    path.setFillRule(Qt::OddEvenFill);
    path.addRect(area);
    if (hole)
        path.addRoundedRect(*hole, radius, radius);
    painter.fillPath(path, QColor(0, 0, 0, 128));
}

namespace {

QLabel *messageLabel(const QString &markdown, const QFont &font, Qt::Alignment alignment, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QStringLiteral("tourMessage"));
    // Set outright because the text is always escaped HTML: left to detect the format, the label
    // could take a message without tags for plain text and show an escaped ampersand as its
    // entity.
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setAlignment(alignment);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(AppColor::muted().name()));
    label->setText(TourMarkdown::html(markdown));
    return label;
}

PlainTextButton *primaryCapsule(const QString &label, qreal size, QMargins padding, const QString &symbol,
                                QWidget *parent)
{
    PlainTextButton::Look look;
    look.font = AppFont::geist(size, QFont::DemiBold);
    look.colour = Qt::white;
    look.fill = AppColor::accent();
    look.padding = padding;
    look.trailingSymbol = symbol;
    auto *button = new PlainTextButton(label, look, parent);
    button->setObjectName(QStringLiteral("tourPrimary"));
    button->setDefault(true);
    return button;
}

PlainTextButton *linkButton(const QString &label, const QFont &font, const QColor &colour, const QString &name,
                            QWidget *parent)
{
    auto *button = new PlainTextButton(label, {font, colour}, parent);
    button->setObjectName(name);
    return button;
}

void connectAction(QPushButton *button, std::function<void()> action)
{
    // With the button as the context object, the connection and the function it holds go away with
    // the button. An empty function would throw when called, so optional actions are tested before
    // their button is made.
    QObject::connect(button, &QPushButton::clicked, button, [action = std::move(action)] { action(); });
}

} // namespace

TourCallout::TourCallout(Content content, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("tourCallout"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 13, 16, 13);
    column->setSpacing(7);
    // The text labels are made without a parent; adding them to the column, which is this widget's
    // layout, gives them one.
    if (content.progress)
        column->addWidget(
            textLabel(*content.progress, trackedMono(10, 1.1), AppColor::accentInk(), QStringLiteral("tourProgress")));
    QLabel *title
        = textLabel(content.title, AppFont::geist(14.5, QFont::DemiBold), AppColor::fg(), QStringLiteral("tourTitle"));
    title->setWordWrap(true);
    column->addWidget(title);
    column->addWidget(messageLabel(content.message, AppFont::geist(12.5), Qt::AlignLeft, this));

    // A label without an action, or an action without a label, makes no primary button. This is
    // settled before the callbacks are moved out below.
    const bool hasPrimary = content.primaryLabel && content.onPrimary;
    if (hasPrimary || content.onBack || content.onSkip) {
        column->addSpacing(5);
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        if (content.onSkip) {
            auto *skip = linkButton(QStringLiteral("Skip tour"), AppFont::geist(12), AppColor::muted2(),
                                    QStringLiteral("tourSkip"), this);
            connectAction(skip, std::move(content.onSkip));
            row->addWidget(skip);
        }
        // The stretch keeps Skip at the left edge and the other buttons at the right, and they
        // stay at the right when there is no Skip.
        row->addStretch(1);
        if (content.onBack) {
            auto *back = linkButton(QStringLiteral("Back"), AppFont::geist(12.5, QFont::Medium), AppColor::muted(),
                                    QStringLiteral("tourBack"), this);
            connectAction(back, std::move(content.onBack));
            row->addWidget(back);
        }
        if (hasPrimary) {
            m_primary = primaryCapsule(*content.primaryLabel, 12.5, QMargins(16, 7, 16, 7), {}, this);
            connectAction(m_primary, std::move(content.onPrimary));
            row->addWidget(m_primary);
            // Each step gives the focus to its primary button, and a screen reader reads the button alone
            // (the step before, which held the focus, is gone): the tip goes with it.
            QStringList tip;
            if (content.progress)
                tip.append(MarkdownSpeech::sentence(content.progress->toLower()));
            tip.append(MarkdownSpeech::sentence(content.title.simplified()));
            tip.append(MarkdownSpeech::spoken(content.message));
            // Empty parts are dropped so that the join leaves no stray spaces.
            tip.removeAll(QString());
            m_primary->setAccessibleDescription(tip.join(u' '));
        }
        column->addLayout(row);
    }
}

int TourCallout::heightForWidth(int width) const
{
    // The title and message wrap, so the height depends on the width; the layout's answer includes
    // its margins, so the width passed is that of the whole card.
    return layout()->heightForWidth(width);
}

void TourCallout::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor border = AppColor::accent();
    border.setAlphaF(0.35);
    painter.setPen(QPen(border, 1));
    painter.setBrush(AppColor::bgElev());
    // The half-pixel inset centres the 1-wide border on the outermost pixels, so it is drawn whole
    // and sharp instead of being cut by the widget's edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 13, 13);
}

TourIntroCard::TourIntroCard(Content content, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("tourIntroCard"));
    setFixedWidth(width);
    auto *column = new QVBoxLayout(this);
    // The bottom margin is 0 because the space below the last button is added at the end: 20 under
    // the skip link, or 28 under the primary button when there is none.
    column->setContentsMargins(28, 30, 28, 0);
    column->setSpacing(0);

    // This widget only holds the place and the glyph. The tinted disc behind it is drawn by
    // paintEvent, which finds the widget by its object name, so the name must be the same in both
    // places.
    auto *circle = new QWidget(this);
    circle->setObjectName(QStringLiteral("tourIntroSymbol"));
    circle->setFixedSize(60, 60);
    auto *circleLayout = new QVBoxLayout(circle);
    circleLayout->setContentsMargins(0, 0, 0, 0);
    circleLayout->addWidget(
        new GlyphIcon(std::nullopt, content.systemImage, 26, QFont::Normal, AppColor::accent(), circle), 0,
        Qt::AlignCenter);
    column->addWidget(circle, 0, Qt::AlignHCenter);
    column->addSpacing(16);

    QLabel *title
        = textLabel(content.title, AppFont::geist(20, QFont::DemiBold), AppColor::fg(), QStringLiteral("tourTitle"));
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    column->addSpacing(12);
    QLabel *message = messageLabel(content.message, AppFont::geist(13.5), Qt::AlignHCenter, this);
    message->setMaximumWidth(360);
    column->addWidget(message);
    column->addSpacing(22);

    m_primary = primaryCapsule(content.primaryLabel, 14, QMargins(20, 12, 20, 12), QStringLiteral("arrow.right"), this);
    // Unlike in the callout, the label and the action are not optional here: the button is made in
    // any case, so onPrimary must be set.
    connectAction(m_primary, std::move(content.onPrimary));
    column->addWidget(m_primary, 0, Qt::AlignHCenter);
    if (content.onSkip) {
        column->addSpacing(10);
        auto *skip = linkButton(QStringLiteral("Skip tour"), AppFont::geist(12.5), AppColor::muted2(),
                                QStringLiteral("tourSkip"), this);
        connectAction(skip, std::move(content.onSkip));
        column->addWidget(skip, 0, Qt::AlignHCenter);
        column->addSpacing(20);
    } else {
        column->addSpacing(28);
    }
}

int TourIntroCard::heightForWidth(int width) const
{
    return layout()->heightForWidth(width);
}

void TourIntroCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(AppColor::hairline(), 1));
    painter.setBrush(AppColor::bgElev());
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 20, 20);
    if (const QWidget *circle = findChild<QWidget *>(QStringLiteral("tourIntroSymbol"))) {
        QColor tint = AppColor::accent();
        tint.setAlphaF(0.12);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        // The circle is a direct child, so its geometry is already in the card's coordinates. The
        // card paints before its children, which puts the disc under the glyph, and reading the
        // geometry at each paint keeps it in step with the layout.
        painter.drawEllipse(QRectF(circle->geometry()));
    }
}

} // namespace quillstead
