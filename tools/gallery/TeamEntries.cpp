#include "app/Main/Team/InvitePill.h"
#include "app/Main/Team/InviteSheet.h"
#include "app/Main/Team/ReferralPanel.h"
#include "app/Main/Team/TeamPanel.h"
#include "app/Main/UpdateRequiredView.h"
#include "tools/gallery/GalleryRegistry.h"

#include <QHBoxLayout>

namespace quillstead::gallery {

namespace {

TeamView::Member member(const QString &sub, const QString &email, const QString &role)
{
    return {sub, email, role};
}

TeamView orgTeam()
{
    TeamView team;
    team.org = TeamView::Org{QStringLiteral("active"), QStringLiteral("u1")};
    team.is_admin = true;
    team.members = {member(QStringLiteral("u1"), QStringLiteral("maya@northwind.example"), QStringLiteral("admin")),
                    member(QStringLiteral("u2"), QStringLiteral("theo@northwind.example"), QStringLiteral("member")),
                    member(QStringLiteral("u3"), QStringLiteral("priya.raghunathan-whitfield@northwind.example"),
                           QStringLiteral("member"))};
    team.pending_requests
        = {{QStringLiteral("r1"), QStringLiteral("sam@northwind.example"), std::nullopt},
           {QStringLiteral("r2"), QStringLiteral("a.person.with.a.very.long.address.indeed@northwind.example"),
            std::nullopt}};
    team.auto_join = true;
    return team;
}

TeamPanelState teamState(std::optional<TeamView> team)
{
    TeamPanelState state;
    state.loading = false;
    state.team = std::move(team);
    return state;
}

TeamView discoverable(std::optional<QString> domain, bool pending)
{
    TeamView team;
    team.discoverable = TeamView::Discoverable{std::move(domain), true, pending};
    return team;
}

std::unique_ptr<QWidget> team(TeamPanelState state)
{
    return framed(new TeamPanelView(std::move(state)));
}

ReferralStatus referral()
{
    ReferralStatus status;
    status.code = QStringLiteral("MAYA42");
    status.link
        = QStringLiteral("https://ondi.example/r/MAYA42?utm_source=app&utm_medium=referral&utm_campaign=winter");
    status.converted = 2;
    status.referees = QList<ReferralStatus::Referee>{
        {QStringLiteral("jo@example.com"), QStringLiteral("s1"), QStringLiteral("converted")},
        {std::nullopt, QStringLiteral("s2"), QStringLiteral("converted")},
        {QStringLiteral("alex@example.com"), std::nullopt, QStringLiteral("pending")},
    };
    return status;
}

ReferralPanelState referralState(ReferralStatus status)
{
    ReferralPanelState state;
    state.loading = false;
    state.referral = std::move(status);
    return state;
}

std::unique_ptr<QWidget> referralPanel(ReferralPanelState state)
{
    return framed(new ReferralPanelView(std::move(state)));
}

} // namespace

void registerTeamViews(GalleryRegistry &registry)
{
    registry.add(QStringLiteral("invite-pill"), QStringLiteral("states"), 360, [] {
        auto *row = new QWidget;
        auto *layout = new QHBoxLayout(row);
        layout->addWidget(new InvitePill(QStringLiteral("Send"), row));
        auto *disabled = new InvitePill(QStringLiteral("Sending…"), row);
        disabled->setEnabled(false);
        layout->addWidget(disabled);
        layout->addWidget(new InvitePill(QStringLiteral("Request to join"), row));
        layout->addStretch();
        return framed(row);
    });

    registry.add(QStringLiteral("team-panel"), QStringLiteral("loading"), 416, [] { return team({}); });
    registry.add(QStringLiteral("team-panel"), QStringLiteral("admin"), 416, [] { return team(teamState(orgTeam())); });
    registry.add(QStringLiteral("team-panel"), QStringLiteral("admin-sent"), 416, [] {
        TeamView view = orgTeam();
        view.pending_requests.clear();
        TeamPanelState state = teamState(view);
        state.inviteResult = TeamPanelCopy::inviteSent(QStringLiteral("https://ondi.example/join/3f9a2c"));
        return team(state);
    });
    registry.add(QStringLiteral("team-panel"), QStringLiteral("admin-working"), 416, [] {
        TeamPanelState state = teamState(orgTeam());
        state.inviteEmail = QStringLiteral("new.hire@northwind.example");
        state.working = true;
        return team(state);
    });
    registry.add(QStringLiteral("team-panel"), QStringLiteral("member"), 416, [] {
        TeamView view = orgTeam();
        view.is_admin = false;
        return team(teamState(view));
    });
    registry.add(QStringLiteral("team-panel"), QStringLiteral("org-exists"), 416,
                 [] { return team(teamState(discoverable(QStringLiteral("northwind.example"), false))); });
    registry.add(QStringLiteral("team-panel"), QStringLiteral("request-pending"), 416, [] {
        TeamPanelState state = teamState(discoverable(std::nullopt, true));
        state.inviteResult = TeamPanelCopy::requested;
        return team(state);
    });
    registry.add(QStringLiteral("team-panel"), QStringLiteral("first-teammate"), 416,
                 [] { return team(teamState(TeamView{})); });
    registry.add(QStringLiteral("team-panel"), QStringLiteral("load-failed"), 416, [] {
        TeamPanelState state;
        state.loading = false;
        state.error = TeamPanelCopy::loadFailed;
        return team(state);
    });
    registry.add(QStringLiteral("team-panel"), QStringLiteral("action-failed"), 416, [] {
        TeamPanelState state = teamState(orgTeam());
        state.error = TeamPanelCopy::removeFailed(QStringLiteral("theo@northwind.example"));
        state.errorBesideTeam = true;
        return team(state);
    });

    registry.add(QStringLiteral("referral-panel"), QStringLiteral("loading"), 416, [] { return referralPanel({}); });
    registry.add(QStringLiteral("referral-panel"), QStringLiteral("loaded"), 416,
                 [] { return referralPanel(referralState(referral())); });
    registry.add(QStringLiteral("referral-panel"), QStringLiteral("sent-and-copied"), 416, [] {
        ReferralPanelState state = referralState(referral());
        state.copied = true;
        state.inviteResult = ReferralPanelCopy::inviteSent(QStringLiteral("sam@example.com"));
        return referralPanel(state);
    });
    registry.add(QStringLiteral("referral-panel"), QStringLiteral("sending"), 416, [] {
        ReferralStatus fresh = referral();
        fresh.converted = 0;
        fresh.referees.reset();
        ReferralPanelState state = referralState(fresh);
        state.inviteEmail = QStringLiteral("sam@example.com");
        state.sending = true;
        return referralPanel(state);
    });
    registry.add(QStringLiteral("referral-panel"), QStringLiteral("signed-out"), 416, [] {
        ReferralPanelState state;
        state.loading = false;
        state.error = ReferralPanelCopy::signedOut;
        state.signedOut = true;
        return referralPanel(state);
    });

    registry.add(QStringLiteral("referral-panel"), QStringLiteral("load-failed"), 416, [] {
        ReferralPanelState state;
        state.loading = false;
        state.error = ReferralPanelCopy::loadFailed;
        return referralPanel(state);
    });

    registry.add(QStringLiteral("invite-sheet"), QStringLiteral("team"), InviteSheet::sheetWidth, [] {
        auto sheet = std::make_unique<InviteSheet>(InviteKind::team);
        sheet->teamPanel()->setState(teamState(orgTeam()));
        return std::unique_ptr<QWidget>(sheet.release());
    });
    registry.add(QStringLiteral("invite-sheet"), QStringLiteral("friend"), InviteSheet::sheetWidth, [] {
        auto sheet = std::make_unique<InviteSheet>(InviteKind::friend_);
        sheet->referralPanel()->setState(referralState(referral()));
        return std::unique_ptr<QWidget>(sheet.release());
    });

    for (const bool offersDownload : {true, false}) {
        registry.add(QStringLiteral("update-required"),
                     offersDownload ? QStringLiteral("window") : QStringLiteral("no-download-page"), 720,
                     [offersDownload] {
                         auto view = std::make_unique<UpdateRequiredView>(offersDownload);
                         view->setMinimumHeight(480);
                         return std::unique_ptr<QWidget>(view.release());
                     });
    }
}

} // namespace quillstead::gallery
