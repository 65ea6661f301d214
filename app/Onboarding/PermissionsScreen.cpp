#include "app/Onboarding/PermissionsScreen.h"

#include "app/Coordinator/AppCoordinator.h"
#include "app/Onboarding/OnbCallout.h"
#include "app/Onboarding/OnboardingChrome.h"
#include "app/Onboarding/OnboardingScaffold.h"
#include "app/Services/Onboarding/OnboardingCoordinator.h"
#include "app/Services/Updates/AppMover.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Diagnostics/Logger.h"
#include "ui/SymbolGlyphs.h"
#include "ui/TextLabel.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QShowEvent>
#include <QTimer>

namespace quillstead {

namespace {

using namespace std::chrono_literals;
using PermissionsScreenRules::Row;
using PermissionsScreenRules::RowKind;
using PermissionsScreenRules::Standing;
namespace Copy = PermissionsScreenCopy;

constexpr auto kRefreshInterval = 1s;

QString rowKey(RowKind kind)
{
    switch (kind) {
    case RowKind::microphone:
        return QStringLiteral("microphone");
    case RowKind::accessibility:
        return QStringLiteral("accessibility");
    case RowKind::notifications:
        return QStringLiteral("notifications");
    }
    return {};
}

// A 44-point rounded square with a white symbol: green once done, accent until then.
class PermissionIconTile final : public QWidget
{
public:
    explicit PermissionIconTile(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(44, 44);
    }
    void set(const QString &symbol, bool done)
    {
        m_symbol = symbol;
        m_done = done;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 12, 12);
        painter.fillPath(path, m_done ? OnbColor::successGreen() : OnbColor::accent());
        SymbolGlyphs::draw(painter, QRectF(rect()), m_done ? QStringLiteral("checkmark") : m_symbol, 17, Qt::white);
    }

private:
    QString m_symbol;
    bool m_done = false;
};

class PermissionRowV3 final : public QWidget
{
public:
    PermissionRowV3(RowKind kind, PermissionsScreenView *view, QWidget *parent)
        : QWidget(parent)
    {
        const QString key = rowKey(kind);
        setObjectName(QStringLiteral("permissionRow-") + key);
        setAttribute(Qt::WA_StyledBackground);
        setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 14px; }")
                          .arg(objectName(), OnbColor::bgElev().name(), OnbColor::hairline().name()));
        auto *line = new QHBoxLayout(this);
        line->setContentsMargins(22, 20, 22, 20);
        line->setSpacing(16);
        m_tile = new PermissionIconTile(this);
        line->addWidget(m_tile);

        auto *column = new QVBoxLayout;
        column->setSpacing(3);
        auto *nameLine = new QHBoxLayout;
        nameLine->setSpacing(8);
        m_name = textLabel(QString(), OnbFont::sans(14.5, QFont::Medium), OnbColor::fg(), QStringLiteral("name"), this);
        m_optional
            = textLabel(Copy::optionalTag, OnbFont::mono(9.5), OnbColor::muted2(), QStringLiteral("optionalTag"), this);
        nameLine->addWidget(m_name);
        nameLine->addWidget(m_optional);
        nameLine->addStretch();
        column->addLayout(nameLine);
        m_why = textLabel(QString(), OnbFont::sans(13), OnbColor::muted(), QStringLiteral("why"), this);
        m_why->setWordWrap(true);
        column->addWidget(m_why);
        m_note = textLabel(QString(), OnbFont::sans(12), OnbColor::muted2(), QStringLiteral("note"), this);
        m_note->setWordWrap(true);
        column->addWidget(m_note);
        line->addLayout(column, 1);

        m_allowed = textLabel(QStringLiteral("✓ ") + Copy::allowed, OnbFont::mono(12.5), OnbColor::successGreen(),
                              QStringLiteral("allowed"), this);
        line->addWidget(m_allowed);
        m_unavailable = textLabel(Copy::unavailable, OnbFont::mono(12.5), OnbColor::muted2(),
                                  QStringLiteral("unavailable"), this);
        line->addWidget(m_unavailable);
        m_allow = new OnbButton(Copy::allow, OnbButton::Style::accent, false, this);
        m_allow->setObjectName(QStringLiteral("allow"));
        QObject::connect(m_allow, &QPushButton::clicked, view, [view, kind] { Q_EMIT view->allowRequested(kind); });
        line->addWidget(m_allow);
    }

    void set(const Row &row)
    {
        m_tile->set(row.icon, row.standing == Standing::done);
        m_name->setText(row.name);
        m_optional->setVisible(row.optional);
        m_why->setText(row.why);
        m_note->setText(row.note);
        m_note->setVisible(!row.note.isEmpty());
        m_allowed->setVisible(row.standing == Standing::done);
        m_unavailable->setVisible(row.standing == Standing::unavailable);
        m_allow->setVisible(row.standing == Standing::needed);
        m_allow->setAccessibleName(Copy::allow + QLatin1Char(' ') + row.name);
    }

private:
    PermissionIconTile *m_tile;
    QLabel *m_name;
    QLabel *m_optional;
    QLabel *m_why;
    QLabel *m_note;
    QLabel *m_allowed;
    QLabel *m_unavailable;
    OnbButton *m_allow;
};

QCoro::Task<void> refreshEverySecond(QPointer<PermissionsService> service, Clock &clock, CancellationToken token)
{
    // The sleep's task is held in a named local: as a temporary inside the loop's condition, GCC 12
    // frees the awaiting frame before the sleep resumes it.
    for (;;) {
        QCoro::Task<bool> sleeping = clock.sleep(kRefreshInterval, token);
        const bool slept = co_await std::move(sleeping);
        if (!slept || token.isCancelled() || !service)
            co_return;
        service->refresh();
    }
}

QCoro::Task<void> askMicrophone(QPointer<PermissionsService> service)
{
    if (!service)
        co_return;
    const bool granted = co_await service->requestMicrophone();
    // Nothing to open on this computer: the row names the desktop setting while not granted.
    qCInfo(Log::perms, "requestMic: %s", granted ? "granted" : "not granted");
}

QCoro::Task<void> askNotifications(QPointer<PermissionsService> service)
{
    if (service)
        co_await service->requestNotifications();
}

} // namespace

PermissionsScreenView::PermissionsScreenView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("permissionsScreen"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new V3Head(Copy::title, std::nullopt, Copy::sub, content));
    column->addSpacing(24);
    auto *rows = new QVBoxLayout;
    rows->setSpacing(12);
    for (RowKind kind : {RowKind::microphone, RowKind::accessibility, RowKind::notifications})
        rows->addWidget(new PermissionRowV3(kind, this, content));
    m_rows = rows;
    // One callout is made up front, hidden: most readings show one at most.
    m_callouts.append(new OnbCallout(QStringLiteral("permissionsCallout"), content));
    rows->addWidget(m_callouts.last());
    column->addLayout(rows);

    auto *footer = new QWidget;
    auto *footerLine = new QHBoxLayout(footer);
    footerLine->setContentsMargins(0, 0, 0, 0);
    footerLine->setSpacing(12);
    auto *pill = new QWidget(footer);
    pill->setObjectName(QStringLiteral("privacyPill"));
    pill->setAttribute(Qt::WA_StyledBackground);
    pill->setStyleSheet(
        QStringLiteral("#privacyPill { background: %1; border-radius: 14px; }").arg(OnbColor::soft().name()));
    auto *pillLine = new QHBoxLayout(pill);
    pillLine->setContentsMargins(12, 7, 12, 7);
    pillLine->setSpacing(8);
    auto *shield = new QLabel(SymbolGlyphs::text(u"checkmark.shield"), pill);
    shield->setFont(SymbolGlyphs::font(12));
    shield->setStyleSheet(QStringLiteral("color: %1;").arg(OnbColor::fgSoft().name()));
    pillLine->addWidget(shield);
    pillLine->addWidget(
        textLabel(Copy::privacy, OnbFont::sans(12.5), OnbColor::fgSoft(), QStringLiteral("privacyText"), pill));
    footerLine->addWidget(pill);
    footerLine->addStretch(1);
    m_primary = new OnbButton(Copy::continueTitle, OnbButton::Style::primary, false, footer);
    m_primary->setObjectName(QStringLiteral("primary"));
    connect(m_primary, &QPushButton::clicked, this, &PermissionsScreenView::primaryRequested);
    footerLine->addWidget(m_primary);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new V3Body(content, footer, this));
    render();
}

void PermissionsScreenView::setFacts(const PermissionFacts &facts)
{
    m_facts = facts;
    render();
}

void PermissionsScreenView::setKeyPicker(PermissionsScreenRules::KeyPicker picker)
{
    if (picker == m_keyPicker)
        return;
    m_keyPicker = picker;
    render();
}

void PermissionsScreenView::render()
{
    const QList<Row> rows = PermissionsScreenRules::rows(m_facts);
    for (const Row &row : rows) {
        if (auto *widget = findChild<QWidget *>(QStringLiteral("permissionRow-") + rowKey(row.kind)))
            static_cast<PermissionRowV3 *>(widget)->set(row);
    }
    const QList<PermissionsScreenRules::Callout> callouts = PermissionsScreenRules::callouts(m_facts, m_keyPicker);
    while (m_callouts.size() < callouts.size()) {
        auto *made = new OnbCallout(QStringLiteral("permissionsCallout"), m_rows->parentWidget());
        m_rows->addWidget(made);
        m_callouts.append(made);
    }
    for (qsizetype i = 0; i < m_callouts.size(); ++i) {
        OnbCallout *shown = m_callouts[i];
        if (i < callouts.size()) {
            const PermissionsScreenRules::Callout &callout = callouts[i];
            shown->set(callout.mark == PermissionsScreenRules::CalloutMark::relaunch ? OnbCallout::Mark::relaunch
                                                                                     : OnbCallout::Mark::notice,
                       callout.title, callout.body);
        }
        shown->setVisible(i < callouts.size());
    }

    const bool settled = PermissionsScreenRules::requiredSettled(m_facts);
    m_primary->setTitle(PermissionsScreenRules::primaryTitle(m_facts));
    m_primary->setEnabled(settled);
}

PermissionsScreen::PermissionsScreen(OnboardingCoordinator &onboarding, PermissionsService &permissions, Clock &clock,
                                     std::function<void()> relaunch, QWidget *parent)
    : QWidget(parent)
    , m_onboarding(onboarding)
    , m_permissions(permissions)
    , m_clock(clock)
    , m_relaunch(std::move(relaunch))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new PermissionsScreenView;
    layout->addWidget(
        new OnbWindow(m_onboarding.stepNumber(), m_onboarding.totalSteps(), Copy::windowTitle, m_view, this));
    for (auto signal :
         {&PermissionsService::microphoneChanged, &PermissionsService::accessibilityChanged,
          &PermissionsService::notificationsChanged, &PermissionsService::needsRelaunchForAccessibilityChanged,
          &PermissionsService::availabilityChanged})
        connect(&m_permissions, signal, this, &PermissionsScreen::render);
    connect(&m_onboarding, &OnboardingCoordinator::permissionsOnlyChanged, this, &PermissionsScreen::render);
    connect(m_view, &PermissionsScreenView::primaryRequested, this, &PermissionsScreen::performPrimary);
    connect(m_view, &PermissionsScreenView::allowRequested, this, [this](RowKind kind) {
        switch (kind) {
        case RowKind::microphone:
            return requestMic();
        case RowKind::accessibility:
            return requestAccessibility();
        case RowKind::notifications:
            return requestNotifications();
        }
    });
    render();
}

PermissionsScreen::~PermissionsScreen()
{
    stopPolling();
}

void PermissionsScreen::render()
{
    // The practice step that follows has its own way to change the key; without it, only Settings has.
    const bool practiceNext = m_onboarding.upcomingStep() == OnboardingCoordinator::Step::gesture;
    m_view->setKeyPicker(practiceNext ? PermissionsScreenRules::KeyPicker::nextStep
                                      : PermissionsScreenRules::KeyPicker::settings);
    m_view->setFacts(PermissionFacts::of(m_permissions));
}

void PermissionsScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window minimised or restored is not the screen leaving or coming back.
    if (!event->spontaneous())
        appeared();
}

void PermissionsScreen::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A window minimised or restored is not the screen leaving or coming back.
    if (!event->spontaneous())
        disappeared();
}

void PermissionsScreen::appeared()
{
    m_permissions.refresh();
    startPolling();
    if (!PermissionsScreenRules::passesAtOnce(PermissionFacts::of(m_permissions)))
        return;
    // One turn later, and only if nothing changed meanwhile and the screen is still up.
    const CancellationToken shown = m_polling->token();
    QTimer::singleShot(0, this, [this, shown] {
        if (shown.isCancelled() || !PermissionsScreenRules::passesAtOnce(PermissionFacts::of(m_permissions)))
            return;
        qCInfo(Log::perms, "permissions: everything granted on appear → advancing");
        m_onboarding.advance();
    });
}

void PermissionsScreen::disappeared()
{
    stopPolling();
}

void PermissionsScreen::startPolling()
{
    stopPolling();
    m_polling.emplace();
    detach(refreshEverySecond(QPointer(&m_permissions), m_clock, m_polling->token()), "PermissionsScreen.poll");
}

void PermissionsScreen::stopPolling()
{
    if (m_polling)
        m_polling->cancel();
    m_polling.reset();
}

void PermissionsScreen::performPrimary()
{
    const PermissionFacts facts = PermissionFacts::of(m_permissions);
    if (!PermissionsScreenRules::requiredSettled(facts))
        return;
    if (PermissionsScreenRules::relaunchOffered(facts)) {
        if (m_relaunch)
            m_relaunch();
        return;
    }
    m_onboarding.advance();
}

std::function<void()> PermissionsScreen::relaunchThrough(AppCoordinator &app, OnboardingCoordinator &onboarding)
{
    return [&app, &onboarding] {
        if (const auto next = onboarding.upcomingStep())
            app.recordOnboardingStep(*next, onboarding.permissionsOnly());
        AppRelauncher::relaunchSelf();
    };
}

PermissionsScreen *PermissionsScreen::make(OnboardingCoordinator &onboarding, AppCoordinator &app)
{
    return new PermissionsScreen(onboarding, app.permissions(), Clock::shared(), relaunchThrough(app, onboarding));
}

void PermissionsScreen::requestMic()
{
    detach(askMicrophone(QPointer(&m_permissions)), "PermissionsScreen.requestMic");
}

void PermissionsScreen::requestAccessibility()
{
    m_permissions.enableAccessibility();
}

void PermissionsScreen::requestNotifications()
{
    detach(askNotifications(QPointer(&m_permissions)), "PermissionsScreen.requestNotifications");
}

} // namespace quillstead
