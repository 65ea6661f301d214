/*
 * Lets the user replace a hot key by pressing the new one, either in an inline panel or in a
 * control that swaps between an idle row and a capturing column. Both open a HotkeyCaptureMonitor,
 * whose handler receives a refusal or a chord. A refusal is shown in red while the capture goes
 * on; an accepted chord closes the capture in the control and calls `dismiss` in the panel. The
 * panel stores the chord itself through storeCapturedKey, while the control leaves that to its
 * callback. Hiding either widget stops its monitor, so presses are not swallowed for a widget out
 * of sight.
 */
#include "app/Onboarding/HotkeyCapture.h"

#include "app/Onboarding/HotkeyCaptureMonitor.h"
#include "app/Onboarding/OnboardingControls.h"
#include "app/Onboarding/OnboardingLook.h"
#include "app/Services/Voice/HotkeyBinding.h"
#include "ui/DesignTokens.h"
#include "ui/SymbolGlyphs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quillstead {

namespace {

// The accessible name repeats the title, so whoever changes the title later has to set both, as
// HotkeyCapture::refresh does.
OnbButton *button(const QString &title, bool primary, QWidget *parent)
{
    auto *b = new OnbButton(title, primary ? OnbButton::Style::primary : OnbButton::Style::ghost, primary, parent);
    b->setAccessibleName(title);
    return b;
}

// Starts hidden, so it takes no room in its layout until showRefusal gives it a text.
QLabel *refusalLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QStringLiteral("captureRefusal"));
    label->setFont(OnbFont::sans(12));
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, OnbColor::errorRed());
    label->setPalette(palette);
    label->hide();
    return label;
}

// Visibility follows whether a text is present, not whether it is empty; none also clears the old
// words, so nothing stale is left in the hidden label.
void showRefusal(QLabel *label, const std::optional<QString> &text)
{
    label->setText(text.value_or(QString()));
    label->setVisible(text.has_value());
}

} // namespace

// The new chord is compared with the other key, not with the one it replaces: for dictation that
// is keyCode(), for ask it is dictationKeyCode(). The binding is written only when no message
// comes back, so a returned text means that nothing was stored.
std::optional<QString> storeCapturedKey(HotkeyBinding &binding, KeyChangeTarget target, const KeyChord &code)
{
    if (target == KeyChangeTarget::dictation) {
        auto message = HotkeyBinding::collisionMessage(code, binding.keyCode(), QStringLiteral("Ondi"));
        if (!message)
            binding.updateDictation(code);
        return message;
    }
    auto message = HotkeyBinding::collisionMessage(code, binding.dictationKeyCode(), QStringLiteral("dictation"));
    if (!message)
        binding.update(code);
    return message;
}

HotkeyCapturePrompt::HotkeyCapturePrompt(const QString &text, QWidget *parent)
    : QWidget(parent)
    , m_text(new QLabel(text, this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(8);
    row->addWidget(new LiveDot(7, this), 0, Qt::AlignVCenter);
    m_text->setFont(OnbFont::mono(12));
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::WindowText, OnbColor::accentInk());
    m_text->setPalette(palette);
    row->addWidget(m_text);
    // The Maximum width policy lets the capsule grow no wider than its text needs, and Fixed keeps
    // its height.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

QString HotkeyCapturePrompt::text() const
{
    return m_text->text();
}

void HotkeyCapturePrompt::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(OnbColor::accentSoft());
    const QRectF r = rect();
    // Half the height as corner radius makes both ends half circles: a height of 30 gives a radius
    // of 15.
    painter.drawRoundedRect(r, r.height() / 2, r.height() / 2);
}

// A monitor passed in stays the caller's, while one made here is a child of the panel and dies
// with it. The binding is held by reference and has to outlive the panel.
KeyChangePanel::KeyChangePanel(HotkeyBinding &binding, KeyChangeTarget target, std::function<void()> dismiss,
                               QWidget *parent, HotkeyCaptureMonitor *monitor)
    : QWidget(parent)
    , m_binding(binding)
    , m_target(target)
    , m_dismiss(std::move(dismiss))
    , m_monitor(monitor ? monitor : new HotkeyCaptureMonitor(this))
    , m_rejectedLabel(refusalLabel(this))
{
    setObjectName(QStringLiteral("keyChangePanel"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(10);
    row->addWidget(new HotkeyCapturePrompt(promptText(target), this));
    row->addWidget(m_rejectedLabel, 1);
    row->addStretch(0);
    QPushButton *cancel = button(QStringLiteral("Cancel"), false, this);
    connect(cancel, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function throws, so without a `dismiss` the button does nothing.
        if (m_dismiss)
            m_dismiss();
    });
    row->addWidget(cancel);
}

QString KeyChangePanel::promptText(KeyChangeTarget target)
{
    return QStringLiteral("Press the key or combo you want to use for ")
        + (target == KeyChangeTarget::dictation ? QStringLiteral("dictation") : QStringLiteral("Ondi"))
        + QStringLiteral("…");
}

// Keeps the value read through rejected() and the label in step.
void KeyChangePanel::setRejected(const std::optional<QString> &text)
{
    m_rejected = text;
    showRefusal(m_rejectedLabel, text);
}

void KeyChangePanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    setRejected(std::nullopt);
    // Runs for each outcome until the monitor is stopped. A refusal by the monitor and a collision
    // found by storeCapturedKey end in the same label, and both leave the capture open for another
    // try.
    m_monitor->start([this](const HotkeyCaptureOutcome &outcome) {
        if (const auto *reject = std::get_if<HotkeyKeySpec::Reject>(&outcome)) {
            setRejected(reject->message);
            return;
        }
        const KeyChord code = std::get<HotkeyKeySpec::Binding>(outcome).chord;
        const std::optional<QString> message = storeCapturedKey(m_binding, m_target, code);
        setRejected(message);
        // Comes last because `dismiss` may hide the panel, which stops the monitor from within
        // this very handler.
        if (!message && m_dismiss)
            m_dismiss();
    });
}

// The panel's capture ends here, after Cancel or an accepted key too: those only call `dismiss`,
// so the owner has to hide the panel before typing works again.
void KeyChangePanel::hideEvent(QHideEvent *event)
{
    m_monitor->stop();
    QWidget::hideEvent(event);
}

void KeyChangePanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(OnbColor::soft());
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
}

HotkeyCapture::HotkeyCapture(HotkeyBinding &currentBinding, OnCapture onCapture, std::function<void()> primaryAction,
                             std::optional<QString> primaryTitle, QWidget *parent, HotkeyCaptureMonitor *monitor)
    : QWidget(parent)
    , m_binding(currentBinding)
    , m_onCapture(std::move(onCapture))
    , m_primaryAction(std::move(primaryAction))
    , m_primaryTitle(std::move(primaryTitle))
    , m_monitor(monitor ? monitor : new HotkeyCaptureMonitor(this))
    , m_states(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("hotkeyCapture"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_states);

    auto *idle = new QWidget(m_states);
    auto *idleRow = new QHBoxLayout(idle);
    m_idleRow = idleRow;
    idleRow->setContentsMargins(0, 0, 0, 0);
    idleRow->setSpacing(10);
    idleRow->addStretch();
    // `this->` is needed: the constructor parameter of the same name hides the method, and its
    // value has already been moved into m_primaryTitle.
    m_primary = button(this->primaryTitle(), true, idle);
    m_primary->setObjectName(QStringLiteral("capturePrimary"));
    auto *check = new QLabel(SymbolGlyphs::text(u"checkmark"));
    QFont checkFont = SymbolGlyphs::font(14);
    checkFont.setBold(true);
    check->setFont(checkFont);
    check->setStyleSheet(QStringLiteral("color:%1;").arg(OnbButton::colours(OnbButton::Style::primary).text.name()));
    m_primary->setLeading(check);
    connect(m_primary, &QPushButton::clicked, this, [this] {
        if (m_primaryAction)
            m_primaryAction();
    });
    idleRow->addWidget(m_primary);
    QPushButton *tryAnother = button(tryAnotherTitle, false, idle);
    tryAnother->setObjectName(QStringLiteral("captureTryAnother"));
    connect(tryAnother, &QPushButton::clicked, this, &HotkeyCapture::startCapture);
    idleRow->addWidget(tryAnother);
    idleRow->addStretch();
    // First page added, so index 0; the capturing page below becomes 1. refresh() relies on this
    // order.
    m_states->addWidget(idle);

    auto *capturing = new QWidget(m_states);
    auto *column = new QVBoxLayout(capturing);
    m_captureColumn = column;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(new HotkeyCapturePrompt(prompt, capturing), 0, Qt::AlignHCenter);
    m_rejectedLabel = refusalLabel(capturing);
    m_rejectedLabel->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_rejectedLabel);
    QPushButton *cancel = button(QStringLiteral("Cancel"), false, capturing);
    cancel->setObjectName(QStringLiteral("captureCancel"));
    connect(cancel, &QPushButton::clicked, this, &HotkeyCapture::cancelCapture);
    column->addWidget(cancel, 0, Qt::AlignHCenter);
    m_states->addWidget(capturing);

    // A key changed elsewhere renames the button at once. An open capture stays on screen, as
    // refresh() picks the page from m_isCapturing.
    connect(&m_binding, &HotkeyBinding::keyCodeChanged, this, &HotkeyCapture::refresh);
    refresh();
}

// Only the leading stretch goes; the trailing one stays and pushes the buttons to the edge. A
// second call changes nothing, because item 0 is then the primary button and not a spacer.
void HotkeyCapture::alignLeading()
{
    if (QLayoutItem *lead = m_idleRow->itemAt(0); lead && lead->spacerItem())
        delete m_idleRow->takeAt(0);
    for (int i = 0; i < m_captureColumn->count(); ++i)
        if (QWidget *widget = m_captureColumn->itemAt(i)->widget())
            m_captureColumn->setAlignment(widget, Qt::AlignLeft);
    // The loop moves the label within the column; this moves the text within the label.
    m_rejectedLabel->setAlignment(Qt::AlignLeft);
}

// A title given at construction wins. Without one the title follows the binding, so a key labelled
// F8 gives "Use F8".
QString HotkeyCapture::primaryTitle() const
{
    return m_primaryTitle.value_or(QStringLiteral("Use ") + HotkeyKeySpec::label(m_binding.keyCode()));
}

void HotkeyCapture::startCapture()
{
    m_isCapturing = true;
    m_rejected.reset();
    m_monitor->start([this](const HotkeyCaptureOutcome &outcome) {
        if (const auto *reject = std::get_if<HotkeyKeySpec::Reject>(&outcome)) {
            m_rejected = reject->message;
        } else {
            // Without an onCapture callback a chord counts as accepted and simply closes the
            // capture.
            m_rejected = m_onCapture ? m_onCapture(std::get<HotkeyKeySpec::Binding>(outcome).chord) : std::nullopt;
            if (!m_rejected) {
                // stop() empties the monitor's stored handler while this lambda runs; the monitor
                // calls a copy, so the captured `this` stays usable.
                m_monitor->stop();
                m_isCapturing = false;
            }
        }
        refresh();
    });
    refresh();
}

// Returns to the idle page without calling onCapture, so the binding stays as it was.
void HotkeyCapture::cancelCapture()
{
    m_monitor->stop();
    m_isCapturing = false;
    m_rejected.reset();
    refresh();
}

void HotkeyCapture::hideEvent(QHideEvent *event)
{
    if (m_isCapturing)
        cancelCapture();
    QWidget::hideEvent(event);
}

// Page, title and refusal are derived here from m_isCapturing, the binding and m_rejected, so a
// change to one of these has to be followed by this call.
void HotkeyCapture::refresh()
{
    m_primary->setTitle(primaryTitle());
    m_primary->setAccessibleName(primaryTitle());
    m_states->setCurrentIndex(m_isCapturing ? 1 : 0);
    showRefusal(m_rejectedLabel, m_rejected);
}

} // namespace quillstead
