#include "tools/gallery/GalleryChecks.h"
#include "tools/gallery/GalleryChecksGeometry.h"

#include "ui/SymbolGlyphs.h"

#include <QAbstractButton>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>

#include <cstdlib>
#include <optional>

namespace quillstead::gallery {

namespace {

// Fewer changed or opaque pixels than this is no mark a person could see.
constexpr int leastInk = 3;
// A channel must move this much (of 255) for a pixel to count as ink against what lies under it.
constexpr int leastContrast = 24;

struct DrawnSymbol
{
    QPointer<QWidget> widget;
    QRect rect; // in the widget's coordinates
    QString symbol;
};

// Notes each symbol drawn into a widget while it lives; with `hide` set the symbols are left undrawn.
class SymbolWatch
{
public:
    SymbolWatch()
    {
        SymbolGlyphs::setDrawWatch([this](QPainter &painter, const QRectF &rect, QStringView symbol,
                                          const QColor &colour) {
            QPaintDevice *device = painter.device();
            // Icons are drawn into pixmaps: those are checked as icons. A symbol drawn clear is meant
            // to be unseen (a state without it, a fade at its start).
            if (!device || device->devType() != QInternal::Widget || colour.alpha() == 0 || painter.opacity() <= 0)
                return true;
            auto *widget = static_cast<QWidget *>(device);
            if (!hide)
                drawn.push_back({widget, painter.worldTransform().mapRect(rect).toAlignedRect(), symbol.toString()});
            return !hide;
        });
    }
    ~SymbolWatch() { SymbolGlyphs::setDrawWatch({}); }
    SymbolWatch(const SymbolWatch &) = delete;
    SymbolWatch &operator=(const SymbolWatch &) = delete;

    bool hide = false;
    std::vector<DrawnSymbol> drawn;
};

// Symbol-font labels show their glyph as text: blanked while the view is drawn without symbols.
class BlankedSymbolLabels
{
public:
    explicit BlankedSymbolLabels(const std::vector<QLabel *> &labels)
    {
        for (QLabel *label : labels) {
            m_texts.push_back({label, label->text()});
            label->setText(QString());
        }
    }
    ~BlankedSymbolLabels()
    {
        for (const auto &[label, text] : m_texts) {
            if (label)
                label->setText(text);
        }
    }
    BlankedSymbolLabels(const BlankedSymbolLabels &) = delete;
    BlankedSymbolLabels &operator=(const BlankedSymbolLabels &) = delete;

private:
    std::vector<std::pair<QPointer<QLabel>, QString>> m_texts;
};

int changedPixels(const QImage &with, const QImage &without, const QRect &area)
{
    int changed = 0;
    const QRect inside = area & with.rect() & without.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const auto *a = reinterpret_cast<const QRgb *>(with.constScanLine(y));
        const auto *b = reinterpret_cast<const QRgb *>(without.constScanLine(y));
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb p = a[x];
            const QRgb q = b[x];
            if (std::abs(qRed(p) - qRed(q)) >= leastContrast || std::abs(qGreen(p) - qGreen(q)) >= leastContrast
                || std::abs(qBlue(p) - qBlue(q)) >= leastContrast || std::abs(qAlpha(p) - qAlpha(q)) >= leastContrast)
                ++changed;
        }
    }
    return changed;
}

int opaquePixels(const QPixmap &pixmap)
{
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            opaque += qAlpha(line[x]) >= 64 ? 1 : 0;
    }
    return opaque;
}

QImage drawn(QWidget &root)
{
    return root.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Where a symbol drawn in a widget's rectangle is in the grabbed picture of root: empty when it lies
// outside its widget, none while a container or a scroll area hides part of it (that part shows, if
// at all, when scrolled to).
std::optional<QRect> inPicture(const QWidget &widget, const QRect &rect, const QWidget &root, qreal scale)
{
    const QRect inWidget = rect & widget.rect();
    if (inWidget.isEmpty())
        return QRect();
    if (!visiblePart(widget, root, ScrolledAway::hidden).contains(inWidget))
        return std::nullopt;
    const QRect atRoot(widget.mapTo(&root, inWidget.topLeft()), inWidget.size());
    return QRect(QPoint(qFloor(atRoot.left() * scale), qFloor(atRoot.top() * scale)),
                 QPoint(qCeil((atRoot.right() + 1) * scale) - 1, qCeil((atRoot.bottom() + 1) * scale) - 1));
}

// A card a cover lays over the whole view (the tour's callout on its scrim, a sheet's panel) hides what
// lies under it on purpose. The cover's own dimming lets what it lies over show, and that is judged.
bool underCoverCard(const QWidget &widget, const QRect &rect, const QWidget &root)
{
    const QRect inWidget = rect & widget.rect();
    const QRect atRoot(widget.mapTo(&root, inWidget.topLeft()), inWidget.size());
    for (const QWidget *at = &widget; at != &root && at->parentWidget(); at = at->parentWidget()) {
        const QWidget *parent = at->parentWidget();
        const QObjectList &siblings = parent->children();
        // Children paint in stacking order: only a later sibling lies over this one.
        for (qsizetype i = siblings.indexOf(const_cast<QWidget *>(at)) + 1; i < siblings.size(); ++i) {
            const auto *cover = qobject_cast<const QWidget *>(siblings.at(i));
            if (!cover || !cover->isVisibleTo(&root) || cover->isWindow()
                || !cover->geometry().contains(parent->rect()))
                continue;
            for (const QObject *object : cover->children()) {
                const auto *card = qobject_cast<const QWidget *>(object);
                if (card && card->isVisibleTo(&root) && !card->isWindow()
                    && QRect(card->mapTo(&root, QPoint()), card->size()).intersects(atRoot))
                    return true;
            }
        }
    }
    return false;
}

void checkIcons(const std::vector<QWidget *> &shown, GalleryFindings &findings)
{
    for (QWidget *widget : shown) {
        if (const auto *button = qobject_cast<const QAbstractButton *>(widget); button && !button->icon().isNull()) {
            const QIcon::Mode mode = button->isEnabled() ? QIcon::Normal : QIcon::Disabled;
            const QIcon::State state = button->isChecked() ? QIcon::On : QIcon::Off;
            const QSize size = button->iconSize();
            if (size.isEmpty()
                || opaquePixels(button->icon().pixmap(size, button->devicePixelRatioF(), mode, state)) < leastInk)
                findings.push_back({describeWidget(button), QStringLiteral("its icon draws no ink")});
        } else if (const auto *label = qobject_cast<const QLabel *>(widget); label && !label->pixmap().isNull()) {
            if (label->size().isEmpty() || opaquePixels(label->pixmap()) < leastInk)
                findings.push_back({describeWidget(label), QStringLiteral("its picture draws no ink")});
        }
    }
}

} // namespace

GalleryFindings symbolsWithoutInk(QWidget &root)
{
    GalleryFindings findings;
    const std::vector<QWidget *> shown = shownWidgets(root);
    checkIcons(shown, findings);

    std::vector<QLabel *> symbolLabels;
    for (QWidget *widget : shown) {
        if (auto *label = qobject_cast<QLabel *>(widget); label && showsSymbolFont(*label) && !label->text().isEmpty())
            symbolLabels.push_back(label);
    }
    SymbolWatch watch;
    const QImage with = drawn(root);
    if (watch.drawn.empty() && symbolLabels.empty())
        return findings;
    watch.hide = true;
    QImage without;
    {
        const BlankedSymbolLabels blanked(symbolLabels);
        without = drawn(root);
    }
    const qreal scale = with.devicePixelRatio();
    for (const DrawnSymbol &symbol : watch.drawn) {
        if (!symbol.widget)
            continue;
        const std::optional<QRect> area = inPicture(*symbol.widget, symbol.rect, root, scale);
        if (area && !underCoverCard(*symbol.widget, symbol.rect, root)
            && changedPixels(with, without, *area) < leastInk)
            findings.push_back(
                {describeWidget(symbol.widget), QStringLiteral("its symbol \"%1\" draws no ink").arg(symbol.symbol)});
    }
    for (QLabel *label : symbolLabels) {
        const std::optional<QRect> area = inPicture(*label, label->rect(), root, scale);
        if (area && !underCoverCard(*label, label->rect(), root) && changedPixels(with, without, *area) < leastInk)
            findings.push_back({describeWidget(label), QStringLiteral("its symbol draws no ink")});
    }
    return findings;
}

} // namespace quillstead::gallery
