/*
 * Lays out a helper's row, with a menu and a detail panel only when the content supplies something
 * for them. The constructor decides this once: a callback that is set becomes a menu entry, and a
 * detail with content brings the chevron, without which the row can't expand. setExpanded() then
 * keeps the description's height, the chevron and the panel in step, building the panel on opening
 * and discarding it on closing. The card look comes from an event filter that paints beneath a
 * plain widget; it and the menu button are also available as free functions.
 */
#include "app/Main/Helpers/OnCallRow.h"

#include "app/Main/Design/ScreenMotion.h"
#include "app/Main/Helpers/HelperPills.h"
#include "app/Services/Voice/HotkeyKeys.h"
#include "ui/AgentTileBadge.h"
#include "ui/RoleAccessible.h"
#include "ui/SymbolGlyphs.h"
#include "ui/TextLabel.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace quillstead {

namespace {

// Paints from an event filter, so a plain QWidget gets the card look without a subclass. As a
// child of the card it is destroyed along with it.
class CardBackground : public QObject
{
public:
    CardBackground(QWidget *card, QColor outline)
        : QObject(card)
        , m_outline(std::move(outline))
    {
        card->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            auto *card = static_cast<QWidget *>(watched);
            QPainter painter(card);
            const QRectF area = card->rect();
            // A faint shadow a point below the card, painted rather than an effect: an effect here
            // would nest with the row content's opacity.
            paintPillShape(painter, area.adjusted(0, 1, 0, 0), {QColor(0, 0, 0, 10), std::nullopt, 16});
            paintPillShape(painter, area.adjusted(0, 0, 0, -1), {Qt::white, m_outline, 16});
        }
        // Passing the paint event on lets the card's own painting follow on top. The painter above
        // has ended by then, as a widget takes only one active painter at a time.
        return false;
    }

private:
    QColor m_outline;
};

} // namespace

// Only direct children bearing the painter's name are removed, so cards nested deeper keep theirs.
// Deleting a painter also takes its event filter off the card.
void paintHelperCard(QWidget *card, const QColor &outline)
{
    // A repaint replaces the card's earlier painter, so a changed outline is drawn alone.
    qDeleteAll(card->findChildren<QObject *>(QStringLiteral("helperCardPainter"), Qt::FindDirectChildrenOnly));
    (new CardBackground(card, outline))->setObjectName(QStringLiteral("helperCardPainter")); // parent: the card
}

QToolButton *helperMenuButton(const QList<std::pair<QString, std::function<void()>>> &entries, qreal side,
                              const QColor &symbolColour, const QColor &fill, QWidget *parent)
{
    auto *button = new QToolButton(parent); // parent: the row
    button->setObjectName(QStringLiteral("helperMenu"));
    button->setAccessibleName(QStringLiteral("More"));
    button->setToolTip(QStringLiteral("More"));
    button->setFixedSize(int(side), int(side));
    button->setIcon(SymbolGlyphs::icon(u"ellipsis", side / 2, symbolColour));
    RoleAccessible::readAsMenuButton(*button);
    button->setAutoRaise(true);
    // Half the side as the radius makes a circle: a side of 26 gives 13. The ARGB form keeps the
    // fill's alpha, and the second rule hides Qt's menu arrow so that only the ellipsis shows.
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: %1px; background: %2; }"
                                         "QToolButton::menu-indicator { image: none; width: 0; }")
                              .arg(int(side / 2))
                              .arg(fill.name(QColor::HexArgb)));
    auto *menu = new QMenu(button); // parent: the button
    for (const auto &[text, action] : entries) {
        QAction *item = menu->addAction(text);
        // Matched on the exact text, so rewording the caller's "Delete" entry would lose this
        // object name.
        item->setObjectName(text == QLatin1String("Delete") ? QStringLiteral("deleteAction") : QString());
        // The connection keeps its own copy of the action, so the caller's list may be gone by the
        // time of a click. The action must be set, as calling an empty std::function throws; the
        // row therefore adds an entry only for a callback it was given.
        QObject::connect(item, &QAction::triggered, button, [action] { action(); });
    }
    button->setMenu(menu);
    return button;
}

OnCallRow::OnCallRow(Content content, QWidget *parent)
    : QWidget(parent)
    , m_content(std::move(content))
{
    setObjectName(QStringLiteral("onCallRow"));
    setAccessibleName(m_content.name);
    paintHelperCard(this, AppColor::hairline());
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(20, 17, 20, 17);
    m_column->setSpacing(0);
    auto *line = new QHBoxLayout;
    line->setSpacing(15);
    line->addWidget(new AgentTileBadge(m_content.tile, m_content.systemImage, 38, 17, this));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(textLabel(m_content.name, AppFont::geist(14, QFont::DemiBold), AppColor::fg(),
                               QStringLiteral("onCallName"), this));
    m_desc = textLabel(m_content.desc, AppFont::geist(12.5), AppColor::muted(), QStringLiteral("onCallDesc"), this);
    m_desc->setWordWrap(true);
    texts->addWidget(m_desc);
    line->addLayout(texts, 1);
    line->addSpacing(8);
    QList<std::pair<QString, std::function<void()>>> entries;
    if (m_content.onEdit)
        entries.append({QStringLiteral("Edit"), m_content.onEdit});
    if (m_content.onDelete)
        entries.append({QStringLiteral("Delete"), m_content.onDelete});
    if (!entries.isEmpty()) {
        m_menu = helperMenuButton(entries, 26, AppColor::fg(), AppColor::softer(), this);
        line->addWidget(m_menu);
    }
    auto *hint = new QWidget(this);
    hint->setObjectName(QStringLiteral("holdAndAskPill"));
    auto *hintRow = new QHBoxLayout(hint);
    hintRow->setContentsMargins(14, 8, 14, 8);
    hintRow->setSpacing(8);
    m_keycap = new OutlinePill(QString(), AppFont::geistMono(11), AppColor::fgSoft(), QMargins(6, 1, 6, 1), hint,
                               {AppColor::soft(), AppColor::hairline(), 5});
    m_keycap->setObjectName(QStringLiteral("onCallKeycap"));
    hintRow->addWidget(m_keycap);
    hintRow->addWidget(textLabel(QStringLiteral("Hold & ask"), AppFont::geist(12.5, QFont::Medium), AppColor::fgSoft(),
                                 QStringLiteral("holdAndAsk"), hint));
    new CardBackground(hint, AppColor::hairlineStrong());
    // The pill is a hint and not a button, so the mouse passes through it to the row.
    hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->addWidget(hint);
    if (m_content.detail && m_content.detail->hasContent()) {
        m_chevron = new DisclosureChevron(this);
        connect(m_chevron, &QAbstractButton::clicked, this, [this] { setExpanded(!m_expanded); });
        line->addWidget(m_chevron);
    }
    m_column->addLayout(line);
    setAssistantKeyLabel(QString());
    // With no panel built yet, this applies the closed description height and sets the chevron if
    // there is one.
    setExpanded(false);
}

void OnCallRow::setAssistantKeyLabel(const QString &label)
{
    m_keycap->setText(HotkeyHints::name(label));
}

void OnCallRow::setExpanded(bool expanded)
{
    // The chevron exists only when the content has a detail, so this check also guarantees the
    // detail that is dereferenced below.
    if (expanded && !m_chevron)
        return;
    m_expanded = expanded;
    // Two lines while closed; the whole description while open.
    m_desc->setMaximumHeight(expanded ? QWIDGETSIZE_MAX : m_desc->fontMetrics().lineSpacing() * 2 + 1);
    if (m_chevron)
        m_chevron->setExpanded(expanded);
    if (expanded && !m_panel) {
        m_panel = new HelperDetailPanel(*m_content.detail, this);
        m_column->addWidget(m_panel);
        revealPanel(m_panel, true, m_animate, detailMs);
    } else if (!expanded && m_panel) {
        // The member is cleared before the closing motion starts, so reopening midway builds a new
        // panel while the old one leaves through its captured pointer. A second close finds no
        // panel and starts nothing.
        QWidget *leaving = std::exchange(m_panel, nullptr);
        revealPanel(leaving, false, m_animate, detailMs, [leaving] {
            // Hiding takes the panel out of the layout at once, while its deletion waits for the
            // event loop, so it outlives the callback that is using it.
            leaving->hide();
            leaving->deleteLater();
        });
    }
}

} // namespace quillstead
