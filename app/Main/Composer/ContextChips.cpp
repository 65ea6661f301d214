/*
 * Shows staged attachments as a sideways-scrolling row of capsules, an uploading capsule after
 * them, and one line of error text below. All changes arrive through setState, which compares the
 * new state with the stored one: the row is rebuilt only when the staged list or upload flag
 * differs, and the error line fades only when an error appears or goes. Each new error text starts
 * a cancellable wait that ends in a callback carrying that text. The line leaves once the owner
 * answers with a state holding no error, and a remove click likewise only emits a signal.
 */
#include "app/Main/Composer/ContextChips.h"

#include "app/Main/Composer/ComposerMotion.h"
#include "app/Main/Design/GlyphButton.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "ui/ActivitySpinner.h"
#include "ui/DesignTokens.h"
#include "ui/OpacityFade.h"
#include "ui/SidewaysScrollHint.h"
#include "ui/SymbolGlyphs.h"

#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace quillstead {

namespace {

using namespace std::chrono_literals;

constexpr auto errorLifetime = 4s;

// The parameters are taken by value because the coroutine's frame must own them while it is
// suspended. It touches no member of the widget.
QCoro::Task<void> expireAfterWait(CancellationToken token, QString text, std::function<void(QString)> expire)
{
    // A wait cancelled by another text (or none) ends here: the text it waited for is gone already.
    const bool elapsed = co_await Clock::shared().sleep(errorLifetime, token);
    if (elapsed && expire)
        expire(text);
}

// A capsule with a hairline outline around its children.
class Capsule : public QWidget
{
public:
    Capsule(QColor fill, QWidget *parent)
        : QWidget(parent)
        , m_fill(std::move(fill))
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A 1-wide pen is centred on its path, so the half-pixel inset keeps the outline inside
        // the widget. At a height of 24 the box is 23 high with a radius of 11.5, which makes the
        // ends half circles.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const qreal radius = box.height() / 2;
        painter.setBrush(m_fill);
        painter.setPen(QPen(AppColor::hairline(), 1));
        painter.drawRoundedRect(box, radius, radius);
    }

private:
    QColor m_fill;
};

class Badge : public QWidget
{
public:
    explicit Badge(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(14, 14);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 3, 3);
        painter.fillPath(shape, AppColor::muted());
        SymbolGlyphs::draw(painter, QRectF(rect()), u"paperclip", 8, Qt::white);
    }
};

QLabel *chipLabel(const QString &text, const QColor &colour, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // File names reach this label, and the default format would render one that looks like markup
    // as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(AppFont::geist(11.5));
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, colour);
    label->setPalette(colours);
    return label;
}

QHBoxLayout *chipLayout(QWidget *chip)
{
    auto *layout = new QHBoxLayout(chip);
    layout->setContentsMargins(6, 4, 10, 4);
    layout->setSpacing(6);
    return layout;
}

} // namespace

// The callback must stay callable after this widget is gone, since the destructor queues a last
// call to it.
ContextChips::ContextChips(std::function<void(QString)> expireError, QWidget *parent)
    : QWidget(parent)
    , m_expireError(std::move(expireError))
{
    setObjectName(QStringLiteral("contextChips"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("chipScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The row grows to the viewport when its chips are narrower, and keeps its minimum width and
    // scrolls when they are wider.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_row = new QWidget(m_scroll);
    m_row->setObjectName(QStringLiteral("chipRow"));
    m_row->setAutoFillBackground(false);
    m_rowLayout = new QHBoxLayout(m_row);
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    m_rowLayout->setSpacing(6);
    m_scroll->setWidget(m_row);
    new SidewaysScrollHint(*m_scroll, AppColor::bgElev()); // parent: the scroll area
    layout->addWidget(m_scroll);

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("attachmentError"));
    m_error->setTextFormat(Qt::PlainText);
    m_error->setFont(AppFont::geist(11));
    m_error->setContentsMargins(4, 0, 0, 0);
    QPalette colours = m_error->palette();
    colours.setColor(QPalette::WindowText, AppColor::dangerFg());
    m_error->setPalette(colours);
    m_error->hide();
    auto *errorOpacity = new QGraphicsOpacityEffect(m_error);
    // Matches the hidden label, so the first fade in starts from nothing.
    errorOpacity->setOpacity(0);
    m_error->setGraphicsEffect(errorOpacity);
    m_errorFade = new QPropertyAnimation(errorOpacity, "opacity", this);
    m_errorFade->setObjectName(QStringLiteral("attachmentErrorFade"));
    m_errorFade->setDuration(ComposerMotion::errorFadeMs);
    m_errorFade->setEasingCurve(Transitions::easeOut());
    // Runs at the end of a fade in as well, hence the check of the state. Hiding the faded line
    // gives its height back to the layout.
    connect(m_errorFade, &QAbstractAnimation::finished, this, [this] {
        if (!m_state.error)
            m_error->hide();
    });
    layout->addWidget(m_error);
    // Collapses the empty strip from the start; a first setState with nothing staged finds no
    // difference and would not do it.
    rebuildRow();
}

ContextChips::~ContextChips()
{
    // The wait object exists for as long as an error is held, even after its time has run out.
    if (!m_errorWait)
        return;
    m_errorWait->cancel();
    // The text still shown is cleared at once, on the next turn: the views around this strip are
    // being taken down now and must not hear of the change.
    if (m_state.error && m_expireError) {
        // The application is the context because a queued call is dropped when its context object
        // dies, as this widget is about to. The callback and text are captured as copies for the
        // same reason.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [expire = m_expireError, text = *m_state.error] { expire(text); },
            Qt::QueuedConnection);
    }
}

QString ContextChips::label(const ChatAttachment &attachment)
{
    // Only an absent name gets the fallback; an empty one stays empty.
    return attachment.filename.value_or(QStringLiteral("Attachment"));
}

void ContextChips::setState(const StagingState &state)
{
    // Both comparisons need the old values, so they come before m_state is overwritten.
    const std::optional<QString> previousError = m_state.error;
    const bool rowChanged = state.staged != m_state.staged || state.uploading != m_state.uploading;
    m_state = state;
    if (rowChanged)
        rebuildRow();
    if (m_state.error)
        m_error->setText(*m_state.error);
    // Compares presence, not text: one error replacing another changes the words in place without
    // a fade.
    if (m_state.error.has_value() != previousError.has_value())
        fadeError(m_state.error.has_value());
    followError(previousError);
}

void ContextChips::fadeError(bool in)
{
    // The cast relies on the constructor having installed this effect on the label.
    auto *opacity = static_cast<QGraphicsOpacityEffect *>(m_error->graphicsEffect());
    // A fade still running would go on writing the opacity over the values set below.
    m_errorFade->stop();
    if (!isVisible()) {
        // Nothing to watch: settle at once.
        opacity->setOpacity(in ? 1 : 0);
        m_error->setVisible(in);
        return;
    }
    // A line fading out keeps its last text until it is gone.
    if (in)
        m_error->show();
    // Starting from the current opacity avoids a jump when a fade is reversed: an error returning
    // at 0.4 fades from 0.4 to 1.
    m_errorFade->setStartValue(opacity->opacity());
    m_errorFade->setEndValue(in ? 1.0 : 0.0);
    m_errorFade->start();
}

// Keeps one wait per error text. If A arrives at 0 s and B at 3 s, A's wait is cancelled and B's
// ends at 7 s; A sent again at 3 s still ends at 4 s.
void ContextChips::followError(const std::optional<QString> &previous)
{
    if (m_state.error == previous)
        return; // the same text again keeps its wait
    if (m_errorWait) {
        m_errorWait->cancel();
        m_errorWait.reset();
    }
    if (!m_state.error)
        return;
    m_errorWait = std::make_unique<CancellationSource>();
    detach(expireAfterWait(m_errorWait->token(), *m_state.error, m_expireError), "ContextChips.expireError");
}

void ContextChips::rebuildRow()
{
    // takeAt hands over the item but not its widget, so each is freed separately; the trailing
    // stretch has no widget. Deletion is deferred because a remove click can lead back here while
    // that button is still emitting.
    while (QLayoutItem *item = m_rowLayout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    for (const ChatAttachment &attachment : m_state.staged) {
        auto *chip = new Capsule(AppColor::soft(), m_row);
        chip->setObjectName(QStringLiteral("attachmentChip"));
        chip->setProperty("attachmentId", attachment.id);
        QHBoxLayout *layout = chipLayout(chip);
        layout->addWidget(new Badge(chip));
        QLabel *name = chipLabel(label(attachment), AppColor::fgSoft(), chip);
        name->setObjectName(QStringLiteral("chipLabel"));
        name->setMaximumWidth(220);
        // Measured with the font chipLabel has already set. Cutting the middle keeps the start and
        // the extension readable, and the tooltip holds the full name.
        name->setText(name->fontMetrics().elidedText(label(attachment), Qt::ElideMiddle, 220));
        name->setToolTip(label(attachment));
        layout->addWidget(name);
        auto *remove = new GlyphButton({QStringLiteral("xmark"), 8, AppColor::muted2()}, 14, chip);
        remove->setObjectName(QStringLiteral("removeAttachment"));
        remove->setAccessibleName(QStringLiteral("Remove ") + label(attachment));
        // The handler needs its own copy, as the attachment belongs to m_state and is replaced by
        // a later setState.
        const QString id = attachment.id;
        connect(remove, &QAbstractButton::clicked, this, [this, id] { Q_EMIT removeRequested(id); });
        layout->addWidget(remove);
        m_rowLayout->addWidget(chip);
    }
    if (m_state.uploading) {
        auto *chip = new Capsule(AppColor::softer(), m_row);
        chip->setObjectName(QStringLiteral("uploadingChip"));
        QHBoxLayout *layout = chipLayout(chip);
        auto *spinner = new ActivitySpinner(7, chip);
        spinner->setFixedSize(14, 14);
        layout->addWidget(spinner);
        layout->addWidget(chipLabel(QStringLiteral("Uploading…"), AppColor::muted(), chip));
        m_rowLayout->addWidget(chip);
    }
    // The loop above removed the old stretch too; without a new one the chips would not stay
    // packed to the left.
    m_rowLayout->addStretch();
    const bool hasChips = !m_state.staged.isEmpty() || m_state.uploading;
    m_scroll->setVisible(hasChips);
    m_row->adjustSize();
    // The scroll area is pinned to the height of the row's contents, measured after the new chips
    // are in.
    m_scroll->setFixedHeight(hasChips ? m_row->sizeHint().height() : 0);
}

} // namespace quillstead
