/*
 * Shows a clickable notice of newly learned memories and decides, from the digest's summary and a
 * week marker in the defaults, whether it is visible. The constructor, the digest's change signal
 * and the hide button all lead to render(), the one place that sets visibility and text and goes
 * on to the analytics event. Activating the application only starts a refresh; the row changes
 * once the digest signals. The markers hold a week key compared for equality, so neither needs
 * clearing when a new week begins.
 */
#include "app/Main/Sidebar/MemoryDigestRow.h"

#include "app/Coordinator/AppCoordinator.h"
#include "app/Main/Design/BrandGlyphs.h"
#include "app/Main/Design/GlyphButton.h"
#include "core/Services/Account/AccountScope.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Config/Defaults.h"
#include "core/Services/Memory/LearnedMemoryDigest.h"
#include "ui/DesignTokens.h"
#include "ui/TextLabel.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>

namespace quillstead {

namespace {

// The open button: the sparkle and the digest line; the whole rectangle takes the click.
class DigestOpenButton final : public QAbstractButton
{
public:
    explicit DigestOpenButton(QWidget *parent)
        : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setToolTip(QStringLiteral("See what Ondi knows"));
    }
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }
    bool hasHeightForWidth() const override { return layout() && layout()->hasHeightForWidth(); }
    // The wrapped line's height depends on its width, so the question goes to the layout the row
    // installs; -1 is Qt's answer for no preference.
    int heightForWidth(int width) const override { return layout() ? layout()->totalHeightForWidth(width) : -1; }

protected:
    // QAbstractButton leaves this pure virtual. The button has nothing of its own to draw, as the
    // icon and label paint themselves.
    void paintEvent(QPaintEvent *) override { }
};

} // namespace

MemoryDigestRow::MemoryDigestRow(AppCoordinator &coordinator, LearnedMemoryDigest &model, Dependencies dependencies,
                                 QWidget *parent)
    : QWidget(parent)
    , m_coordinator(coordinator)
    , m_model(model)
    , m_deps(std::move(dependencies))
{
    // Gaps are filled before anything else because render(), at the end of the constructor,
    // already uses these dependencies.
    if (!m_deps.defaults)
        m_deps.defaults = &Defaults::shared();
    if (!m_deps.clock)
        m_deps.clock = &Clock::shared();
    if (!m_deps.capture)
        m_deps.capture = ContextGatherAnalytics::liveCapture();
    if (!m_deps.accountId)
        m_deps.accountId = &AccountScope::currentId;
    setObjectName(QStringLiteral("memoryDigestRow"));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 9, 14, 9);
    row->setSpacing(8);
    auto *openButton = new DigestOpenButton(this);
    openButton->setObjectName(QStringLiteral("memoryDigestOpen"));
    auto *label = new QHBoxLayout(openButton);
    label->setContentsMargins(0, 0, 0, 0);
    label->setSpacing(7);
    auto *sparkle = new GlyphIcon(std::nullopt, QStringLiteral("sparkles"), 10.5, QFont::Medium,
                                  AppColor::accentOnDark(), openButton);
    sparkle->setContentsMargins(0, 1, 0, 0);
    label->addWidget(sparkle, 0, Qt::AlignTop);
    m_line = textLabel(QString(), AppFont::geist(11.5), AppColor::sideFg(), QStringLiteral("memoryDigestLine"),
                       openButton);
    m_line->setWordWrap(true);
    // A wrapped label asks for its whole line's width, and the button passes that on: the row then
    // asked more than the column holds. It takes the width it is given and wraps within it.
    QSizePolicy wrapping = m_line->sizePolicy();
    wrapping.setHorizontalPolicy(QSizePolicy::Ignored);
    m_line->setSizePolicy(wrapping);
    // Inside a button a label takes the button's text role; the line keeps the colour it was given.
    m_line->setForegroundRole(QPalette::WindowText);
    m_line->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->addWidget(m_line, 1);
    connect(openButton, &QAbstractButton::clicked, this, &MemoryDigestRow::open);
    row->addWidget(openButton, 1, Qt::AlignTop);
    auto *hide = new GlyphButton({QStringLiteral("xmark"), 9, AppColor::sideMuted()}, 16, this);
    hide->setObjectName(QStringLiteral("memoryDigestHide"));
    hide->setToolTip(QStringLiteral("Hide until next week"));
    hide->setAccessibleName(QStringLiteral("Hide until next week"));
    connect(hide, &QAbstractButton::clicked, this, &MemoryDigestRow::dismiss);
    row->addWidget(hide, 0, Qt::AlignTop);

    connect(&model, &LearnedMemoryDigest::summaryChanged, this, &MemoryDigestRow::render);
    // The connection ends with the row, not with the digest, so the lambda checks a guarded
    // pointer before it refreshes.
    const QPointer<LearnedMemoryDigest> digest(&model);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [digest](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && digest)
            detach(digest->refresh(false), "LearnedMemoryDigest.refresh");
    });
    // Picks up a summary the digest already holds; it comes last because it needs m_line and the
    // named button.
    render();
}

QString MemoryDigestRow::dismissedKey() const
{
    // The account is asked for on every call, so after a switch the next render() reads the new
    // account's marker.
    return MemoryDigestPolicy::scopedKey(MemoryDigestPolicy::dismissedWeekKey, m_deps.accountId());
}

QString MemoryDigestRow::shownKey() const
{
    return MemoryDigestPolicy::scopedKey(MemoryDigestPolicy::shownWeekKey, m_deps.accountId());
}

QString MemoryDigestRow::currentWeek() const
{
    return MemoryDigestPolicy::isoWeekKey(m_deps.clock->now(), m_deps.zone);
}

void MemoryDigestRow::render()
{
    const std::optional<LearnedMemorySummary> &summary = m_model.summary();
    // With 3 new items and no marker for this week the row shows; after dismiss() the marker
    // equals the current week and it hides. Next week the two differ, and the next render() shows
    // it again if new items remain.
    const bool show = summary && summary->newSinceSeen > 0 && m_deps.defaults->string(dismissedKey()) != currentWeek();
    setVisible(show);
    if (!show)
        return;
    const QString line = LearnedMemoryCopy::digest(summary->newSinceSeen, summary->namesSpelled);
    // The separator stays at the end of the line it follows; a wrapped line never starts with it.
    m_line->setText(QString(line).replace(QStringLiteral(" \u00B7 "), QStringLiteral("\u00A0\u00B7 ")));
    // The lookup relies on the object name set in the constructor; change both together. The
    // accessible name keeps the ordinary spaces.
    findChild<QAbstractButton *>(QStringLiteral("memoryDigestOpen"))->setAccessibleName(line);
    emitShownIfNeeded(summary->newSinceSeen);
}

void MemoryDigestRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A column squeezed for height would cut the wrapped line short; it is never truncated.
    const int needed = heightForWidth(width());
    // Testing for inequality lets the minimum shrink again when a wider column needs fewer lines,
    // and stops repeated resizes once it fits.
    if (needed > 0 && needed != minimumHeight())
        setMinimumHeight(needed);
}

void MemoryDigestRow::emitShownIfNeeded(qint64 newCount)
{
    const QString week = currentWeek();
    if (m_deps.defaults->string(shownKey()) == week)
        return;
    // Marked before sending, so later renders this week stay silent: if the count goes from 2 to
    // 5, only 2 is reported.
    m_deps.defaults->set(shownKey(), week);
    m_deps.capture(QStringLiteral("memory_digest_shown"), AnalyticsProperties{{QStringLiteral("new_count"), newCount}});
}

void MemoryDigestRow::open()
{
    // The request is set before the sheet is shown, so whatever reacts to the flag finds the tab
    // already chosen. No marker changes here.
    m_coordinator.setSettingsSheetRequest(SettingsSheetRequest{SettingsTab::memory, MemoryViewSource::digest});
    m_coordinator.setShowSettingsSheet(true);
}

void MemoryDigestRow::dismiss()
{
    // render() reads this marker back, so it must be written first.
    m_deps.defaults->set(dismissedKey(), currentWeek());
    render();
}

} // namespace quillstead
