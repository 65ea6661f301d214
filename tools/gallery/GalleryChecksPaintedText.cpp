/*
 * Collects the words a widget tree paints by rendering it onto a paint device that keeps no
 * pixels. paintedTexts first holds the tree's graphics effects off, then has QWidget::render draw
 * into a TextRecording, whose engine turns each text item into a PaintedText and drops shapes and
 * pictures. The list grows in drawing order inside the engine and is moved out once render
 * returns. The effects come back on as the function is left.
 */
#include "tools/gallery/GalleryChecksPaintedText.h"

#include <QGraphicsEffect>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPointer>
#include <QWidget>

namespace quillstead::gallery {

namespace {

// Records each run of words drawn through it and lets every other drawing go.
class TextRecorder final : public QPaintEngine
{
public:
    TextRecorder()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override { }
    Type type() const override { return QPaintEngine::User; }

    // The shapes and pictures a view draws; with every feature claimed, QPainter sends the rest here too.
    void drawPath(const QPainterPath &) override { }
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override { }
    void drawPolygon(const QPoint *, int, PolygonDrawMode) override { }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { }
    void drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &) override { }
    void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override { }

    void drawTextItem(const QPointF &origin, const QTextItem &item) override
    {
        QPainter *drawing = painter();
        // While a paint event runs, the painter's device is the widget being painted.
        const QPaintDevice *device = drawing->device();
        // A run is credited to the widget that is the painter's device, so one drawn with any
        // other device is dropped. The static_cast below relies on this test.
        if (!device || device->devType() != QInternal::Widget)
            return;
        QColor colour = state->pen().color();
        // The two fades multiply: a pen at alpha 0.5 under an opacity of 0.5 is recorded at about
        // 0.25.
        colour.setAlphaF(float(colour.alphaF() * state->opacity()));
        const QTransform toRoot = state->transform();
        // The origin lies on the baseline, so the box starts one ascent above it: with y 20,
        // ascent 12 and descent 3 it runs from 8 to 23 before the transform.
        QRectF box = toRoot.mapRect(
            QRectF(origin.x(), origin.y() - item.ascent(), item.width(), item.ascent() + item.descent()));
        // Without a clip clipBoundingRect is empty and would wipe out the box, hence the test. A
        // run wholly outside its clip is still recorded, with an empty box.
        if (drawing->hasClipping())
            box &= toRoot.mapRect(drawing->clipBoundingRect());
        QPainterPath glyphs;
        // Like drawTextItem, addText takes the baseline as its origin. The outline is not cut to
        // the clip, only the box is.
        glyphs.addText(origin, item.font(), item.text());
        texts.push_back(
            {static_cast<const QWidget *>(device), item.text(), colour, item.font(), box, toRoot.map(glyphs)});
    }

    // The widget pointers in it are not owned: they hold only while the rendered widgets live.
    std::vector<PaintedText> texts;
};

// A device of the root's size and resolution at one device pixel a point, so boxes come in its points.
class TextRecording final : public QPaintDevice
{
public:
    explicit TextRecording(const QWidget &root)
        : m_root(root)
    {
    }

    QPaintEngine *paintEngine() const override { return &m_recorder; }
    std::vector<PaintedText> &texts() { return m_recorder.texts; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_root.width();
        case PdmHeight:
            return m_root.height();
        case PdmWidthMM:
            return m_root.widthMM();
        case PdmHeightMM:
            return m_root.heightMM();
        case PdmNumColors:
            return m_root.colorCount();
        case PdmDepth:
            return m_root.depth();
        case PdmDpiX:
            return m_root.logicalDpiX();
        case PdmDpiY:
            return m_root.logicalDpiY();
        case PdmPhysicalDpiX:
            return m_root.physicalDpiX();
        case PdmPhysicalDpiY:
            return m_root.physicalDpiY();
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Qt divides this metric by the same scale, so the fractional ratio comes out as 1
            // too.
            return int(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }

private:
    const QWidget &m_root;
    // Mutable because paintEngine() is const but must hand out an engine that records.
    mutable TextRecorder m_recorder;
};

// Turns off the graphics effects of root's widgets that are on, and back on when it goes.
class EffectsOff
{
public:
    explicit EffectsOff(QWidget &root)
    {
        const auto turnOff = [this](QWidget *widget) {
            // Only effects found on are remembered, so one that was already off stays off
            // afterwards.
            if (QGraphicsEffect *effect = widget->graphicsEffect(); effect && effect->isEnabled()) {
                effect->setEnabled(false);
                m_effects.push_back(effect);
            }
        };
        // findChildren returns descendants only, so the root needs its own call.
        turnOff(&root);
        for (QWidget *widget : root.findChildren<QWidget *>())
            turnOff(widget);
    }
    ~EffectsOff()
    {
        for (const QPointer<QGraphicsEffect> &effect : m_effects) {
            if (effect)
                effect->setEnabled(true);
        }
    }
    // A copy's destructor would turn the effects back on while the first object still needs them
    // off.
    EffectsOff(const EffectsOff &) = delete;
    EffectsOff &operator=(const EffectsOff &) = delete;

private:
    // QPointer turns null when its effect is deleted, which lets the destructor skip it.
    std::vector<QPointer<QGraphicsEffect>> m_effects;
};

} // namespace

std::vector<PaintedText> paintedTexts(QWidget &root)
{
    const EffectsOff effectsOff(root);
    TextRecording recording(root);
    root.render(&recording);
    // texts() returns a reference, so without the move the whole list would be copied.
    return std::move(recording.texts());
}

} // namespace quillstead::gallery
