/*
 * Checks the wording the voice flow shows for a proposal: time ranges, single dates, the detail
 * line of a Drive action and the label of the card a request was routed to. The functions under
 * test are static members of AppCoordinator, so no coordinator is built and the tests share only a
 * fixed locale and time zone. Most inputs go straight in as strings or a payload; the route labels
 * first need their payload wrapped as an inserted card, which a small template does.
 */
#include "app/Coordinator/AppCoordinator.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

// Accepts a proposal card or a draft alike, so a test names just the payload and leaves the
// wrapping to this helper.
template <typename Card>
QString routeLabel(Card card)
{
    return AppCoordinator::voiceRouteLabel(InsertedProposal(InsertedProposal::Value(std::move(card))));
}

// Locale and zone are passed in explicitly, so the expected text does not follow the settings of
// the machine. Berlin is one hour ahead of UTC on the January and early March days used below.
const QLocale english(QLocale::English, QLocale::UnitedStates);
const QTimeZone berlin("Europe/Berlin");

TEST(VoiceApprovalLabels, TimeRange)
{
    struct Row
    {
        const char *name;
        QString start, end, label;
    };
    // 08:00Z is 9:00 AM in Berlin, and a range inside one local day prints its date once. 22:30Z
    // to 00:30Z becomes 11:30 PM to 1:30 AM, so both ends carry a date. A start without an offset
    // makes the whole range fall back to the two input strings joined by an arrow, even though the
    // end has one.
    const Row rows[] = {
        {"OneLocalDay", QStringLiteral("2026-01-15T08:00:00Z"), QStringLiteral("2026-01-15T09:30:00Z"),
         QStringLiteral("Jan 15, 2026 · 9:00 AM – 10:30 AM")},
        {"FractionalSecondsAndOffset", QStringLiteral("2026-01-15T09:00:00.250+01:00"),
         QStringLiteral("2026-01-15T10:30:00+01:00"), QStringLiteral("Jan 15, 2026 · 9:00 AM – 10:30 AM")},
        {"CrossesLocalMidnight", QStringLiteral("2026-01-15T22:30:00Z"), QStringLiteral("2026-01-16T00:30:00Z"),
         QStringLiteral("Jan 15, 2026, 11:30 PM → Jan 16, 2026, 1:30 AM")},
        {"NoOffset", QStringLiteral("2026-01-15T09:00:00"), QStringLiteral("2026-01-15T10:00:00Z"),
         QStringLiteral("2026-01-15T09:00:00 → 2026-01-15T10:00:00Z")},
    };
    for (const Row &row : rows)
        EXPECT_EQ(AppCoordinator::timeRangeLabel(row.start, row.end, english, berlin), row.label) << row.name;
}

TEST(VoiceApprovalLabels, DateLabelKeepsWhatDoesNotParse)
{
    EXPECT_EQ(AppCoordinator::dateLabel(QStringLiteral("2026-03-04T14:00:00Z"), english, berlin),
              QStringLiteral("Mar 4, 2026, 3:00 PM"));
    EXPECT_EQ(AppCoordinator::dateLabel(QStringLiteral("tomorrow"), english, berlin), QStringLiteral("tomorrow"));
    // A well-formed time without an offset is kept as it came, not read as Berlin time.
    EXPECT_EQ(AppCoordinator::dateLabel(QStringLiteral("2026-03-04T14:00:00"), english, berlin),
              QStringLiteral("2026-03-04T14:00:00"));
}

TEST(VoiceApprovalLabels, DriveDetail)
{
    using Action = DriveProposalPayload::Action;
    struct Row
    {
        const char *name;
        Action action;
        std::optional<qint64> size;
        std::optional<QString> mime, newName, folder;
        std::optional<QString> detail;
    };
    const QString pdf = QStringLiteral("application/pdf");
    // Sizes are decimal: 2'400'000 bytes reads 2.4 MB. A size of 0 drops out like a missing one
    // and leaves the type alone. The action decides which fields count, so the delete row yields
    // nullopt although size, type and folder are set.
    const Row rows[] = {
        {"SaveSizeAndType", Action::save, 2'400'000, pdf, {}, {}, QStringLiteral("2.4 MB · PDF")},
        {"SaveSizeZero", Action::save, 0, pdf, {}, {}, QStringLiteral("PDF")},
        {"SaveNothing", Action::save, {}, {}, {}, {}, std::nullopt},
        {"UpdateSizeWithoutType", Action::update, 512, {}, {}, {}, QStringLiteral("512 bytes")},
        {"Rename", Action::rename, {}, {}, QStringLiteral("Q3.pdf"), {}, QStringLiteral("→ Q3.pdf")},
        {"RenameWithoutName", Action::rename, {}, {}, {}, {}, std::nullopt},
        {"Move", Action::move, {}, {}, {}, QStringLiteral("Archive"), QStringLiteral("→ Archive")},
        {"NewFolder", Action::createFolder, {}, {}, {}, QStringLiteral("Team"), QStringLiteral("in Team")},
        {"Delete", Action::delete_, 10, pdf, {}, QStringLiteral("Team"), std::nullopt},
    };
    for (const Row &row : rows) {
        DriveProposalPayload payload;
        payload.action = row.action;
        payload.sizeBytes = row.size;
        payload.mimeType = row.mime;
        payload.newName = row.newName;
        payload.destinationFolderName = row.folder;
        EXPECT_EQ(AppCoordinator::driveApprovalDetail(payload, english), row.detail) << row.name;
    }
}

TEST(VoiceApprovalLabels, RouteLabel)
{
    EmailProposalPayload email;
    email.to.displayName = QString();
    // With an empty recipient name the separator stays in front; the label is not trimmed.
    EXPECT_EQ(routeLabel(InsertedCard<EmailProposalPayload>{{}, {}, email}), QStringLiteral(" · Email"));

    ApprovalRequestPayload batch;
    batch.title = QStringLiteral("Follow-ups");
    ApprovalRequestPayload::Item first;
    first.title = QStringLiteral("Email Sam");
    // Two items give the batch's own title; once a single item is left, that item's title takes
    // over.
    batch.items = {first, first};
    EXPECT_EQ(routeLabel(InsertedCard<ApprovalRequestPayload>{{}, {}, batch}), QStringLiteral("Follow-ups"));
    batch.items = {first};
    EXPECT_EQ(routeLabel(InsertedCard<ApprovalRequestPayload>{{}, {}, batch}), QStringLiteral("Email Sam"));

    CronProposalPayload cron;
    EXPECT_EQ(routeLabel(InsertedCard<CronProposalPayload>{{}, {}, cron}), QStringLiteral("Running for you"));
    LinearIssueProposalPayload linear;
    linear.title = QStringLiteral("Fix login");
    EXPECT_EQ(routeLabel(InsertedCard<LinearIssueProposalPayload>{{}, {}, linear}),
              QStringLiteral("Fix login · Linear"));
    DraftPayload draft;
    draft.recipient = QStringLiteral("Marlo");
    draft.channel = ThreadChannel::sms;
    EXPECT_EQ(routeLabel(InsertedDraft{{}, {}, draft}), QStringLiteral("Marlo · SMS"));
    // The same channel reads SMS in a draft's route label but iMessage here.
    EXPECT_EQ(AppCoordinator::routedChannelLabel(ThreadChannel::sms), QStringLiteral("iMessage"));
}

} // namespace
