/*
 * Shows which microphone is in use, a picker to change it, and a second row with a level meter and
 * a verdict. Every store and live-level signal leads to the same refresh(), which rereads both
 * sources and rebuilds the text, visibility and colours. The strip keeps no copy of their state,
 * so the order in which signals arrive does not matter.
 */
#include "app/Onboarding/MicCheckStrip.h"

#include "app/Onboarding/LevelMeter.h"
#include "app/Onboarding/OnboardingLook.h"
#include "app/Services/Voice/Microphone.h"
#include "app/Views/MicPicker.h"
#include "core/Services/Config/Defaults.h"
#include "ui/DesignTokens.h"
#include "ui/SymbolGlyphs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace quillstead {

namespace {

// Changes only the text colour in a copy of the label's palette, leaving its other roles as they
// were.
void paint(QLabel *label, const QColor &colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

} // namespace

MicCheckStrip::MicCheckStrip(MicrophoneStore &store, MicLiveLevel &live, QWidget *parent, Defaults *defaults)
    : QWidget(parent)
    , m_store(store)
    , m_live(live)
{
    setObjectName(QStringLiteral("micCheckStrip"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 10, 14, 10);
    column->setSpacing(8);

    auto *first = new QHBoxLayout;
    first->setSpacing(8);
    auto *mic = new QLabel(SymbolGlyphs::text(u"mic"), this);
    mic->setFont(SymbolGlyphs::font(12));
    paint(mic, OnbColor::muted());
    first->addWidget(mic);
    m_listening = new QLabel(this);
    m_listening->setObjectName(QStringLiteral("micListening"));
    m_listening->setFont(OnbFont::mono(10.5));
    // Ignoring the text's own width lets the row shrink below a long microphone name. It also
    // keeps the shortened text from influencing the width it was shortened to fit.
    m_listening->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    paint(m_listening, OnbColor::muted());
    first->addWidget(m_listening, 1);
    first->addSpacing(8);
    // The picker works on the same store as the strip, so a choice made there returns through the
    // store's signals. Without explicit defaults it uses the shared ones.
    first->addWidget(new MicPicker(store, defaults ? *defaults : Defaults::shared(), OnbFont::sans(12), this));
    column->addLayout(first);

    // The meter and verdict share a container, so hiding it removes both at once.
    m_secondRow = new QWidget(this);
    auto *second = new QHBoxLayout(m_secondRow);
    second->setContentsMargins(0, 0, 0, 0);
    second->setSpacing(10);
    m_meter = new LevelMeter(0, m_secondRow);
    second->addWidget(m_meter);
    m_verdict = new QLabel(m_secondRow);
    m_verdict->setObjectName(QStringLiteral("micVerdict"));
    second->addWidget(m_verdict, 1);
    column->addWidget(m_secondRow);

    connect(&m_store, &MicrophoneStore::activeNameChanged, this, &MicCheckStrip::refresh);
    connect(&m_store, &MicrophoneStore::devicesChanged, this, &MicCheckStrip::refresh);
    connect(&m_store, &MicrophoneStore::systemDefaultChanged, this, &MicCheckStrip::refresh);
    connect(&m_store, &MicrophoneStore::selectedUIDChanged, this, &MicCheckStrip::refresh);
    connect(&m_live, &MicLiveLevel::levelChanged, this, &MicCheckStrip::refresh);
    connect(&m_live, &MicLiveLevel::capturingChanged, this, &MicCheckStrip::refresh);
    connect(&m_live, &MicLiveLevel::checkStateChanged, this, &MicCheckStrip::refresh);
    refresh();
}

// Prefers the active name, then the display name of the store's resolution, then a fixed default,
// so callers need no case for a missing name.
QString MicCheckStrip::micName() const
{
    if (const auto &active = m_store.activeName())
        return *active;
    if (const auto name = m_store.resolution().displayName)
        return *name;
    return defaultMicName;
}

QString MicCheckStrip::listeningText() const
{
    return QStringLiteral("Listening on: ") + micName();
}

QString MicCheckStrip::verdict() const
{
    switch (m_live.checkState()) {
    case MicLiveLevel::CheckState::hearing:
        return hearingText;
    case MicLiveLevel::CheckState::notHearing:
        return QStringLiteral("Not hearing you? You're using ") + micName();
    case MicLiveLevel::CheckState::waiting:
        // No verdict yet, so the result is an empty string.
        break;
    }
    return {};
}

// The row outlasts the capture once a verdict exists, so the result stays readable. It is hidden
// only when nothing is being captured and the check is still waiting.
bool MicCheckStrip::showsSecondRow() const
{
    return m_live.capturing() || m_live.checkState() != MicLiveLevel::CheckState::waiting;
}

void MicCheckStrip::refresh()
{
    const QString listening = listeningText();
    // The tooltip and accessible name carry the full text, since the visible label may be cut in
    // the middle.
    m_listening->setToolTip(listening);
    m_listening->setAccessibleName(listening);
    // The floor of 40 pixels gives the elision a usable width when the label is still very narrow
    // or has not been laid out.
    m_listening->setText(
        QFontMetrics(m_listening->font()).elidedText(listening, Qt::ElideMiddle, std::max(40, m_listening->width())));
    m_secondRow->setVisible(showsSecondRow());
    // Outside a capture the meter is set to zero, so a last level of 0.6 does not linger beside a
    // verdict that is still shown.
    m_meter->setLevel(m_live.capturing() ? m_live.level() : 0);
    const bool hearing = m_live.checkState() == MicLiveLevel::CheckState::hearing;
    m_verdict->setFont(OnbFont::sans(12, hearing ? QFont::DemiBold : QFont::Normal));
    // Red also applies while waiting, but the verdict is empty then, so nothing appears in that
    // colour.
    paint(m_verdict, hearing ? OnbColor::accentInk() : OnbColor::errorRed());
    m_verdict->setText(verdict());
}

void MicCheckStrip::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The shortened name depends on the label's width, so it has to be worked out again after each
    // resize.
    refresh();
}

void MicCheckStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 12, 12);
    painter.fillPath(shape, OnbColor::soft());
}

} // namespace quillstead
