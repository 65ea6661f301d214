// Cards built from hostile payloads, as a broken or compromised server could send them: huge lists,
// megabyte texts, unterminated markup and lone surrogates. Each run builds the card's row, measures
// its height and shows it; the floor is the same row with the fixture's ordinary payload.

#include "app/Main/Thread/MessageCard.h"
#include "app/Main/Thread/MessageRow.h"
#include "tools/gallery/fixtures/MailCardFixtures.h"
#include "tools/gallery/fixtures/ScheduleCardFixtures.h"
#include "ui/DesignTokens.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <functional>

using namespace quillstead;

namespace {

const QChar loneHigh(char16_t(0xD800));
const QChar loneLow(char16_t(0xDC00));

// About `bytes` of text with a lone surrogate on every line.
QString hostileText(const QString &line, int bytes)
{
    QString out;
    const QString withSurrogates = line + loneHigh + QStringLiteral(" ") + loneLow + QStringLiteral("\n");
    while (out.size() < bytes)
        out += withSurrogates;
    return out;
}

template <typename Payload>
ChatMessage changed(ChatMessage message, const std::function<void(Payload &)> &change)
{
    std::optional<Payload> payload = ProposalPayloadKinds::decodeAs<Payload>(*message.payload);
    if (!payload)
        return message;
    change(*payload);
    message.payload = ProposalPayloadKinds::encode(ChatPayload(*payload));
    return message;
}

ChatMessage firstOf(const QList<fixtures::NamedMessage> &states)
{
    return states.first().message;
}

ChatMessage pickerOf(int candidates)
{
    return changed<ReplyTargetPickerPayload>(firstOf(fixtures::replyTargetPickerStates()),
                                             [&](ReplyTargetPickerPayload &p) {
                                                 const auto one = p.candidates.first();
                                                 p.candidates.clear();
                                                 for (int i = 0; i < candidates; ++i) {
                                                     auto candidate = one;
                                                     candidate.id = QString::number(i);
                                                     candidate.contactDisplay = QStringLiteral("Ann ") + loneHigh;
                                                     p.candidates.append(candidate);
                                                 }
                                             });
}

ChatMessage mailOf(int bytes)
{
    return changed<EmailProposalPayload>(firstOf(fixtures::emailStates()), [&](EmailProposalPayload &p) {
        p.body = hostileText(QStringLiteral("Numbers <b>attached"), bytes);
        p.subject = QStringLiteral("Re: ") + loneLow;
        QString signature;
        while (signature.size() < bytes)
            signature += QStringLiteral("<b><i><a href='x");
        p.signatureHtml = signature;
    });
}

ChatMessage slackOf(int bytes)
{
    return changed<SlackProposalPayload>(firstOf(fixtures::slackStates()), [&](SlackProposalPayload &p) {
        p.body = hostileText(QStringLiteral("<@U012AB hi <#C1|"), bytes);
    });
}

ChatMessage draftOf(int bytes)
{
    return changed<DraftPayload>(firstOf(fixtures::draftStates()),
                                 [&](DraftPayload &p) { p.body = hostileText(QStringLiteral("Running late"), bytes); });
}

ChatMessage calendarOf(int bytes)
{
    return changed<CalendarProposalPayload>(firstOf(fixtures::calendarProposalStates()),
                                            [&](CalendarProposalPayload &p) {
                                                p.title = QStringLiteral("Review ") + loneHigh;
                                                p.description = hostileText(QStringLiteral("Agenda"), bytes);
                                            });
}

ChatMessage attendeesOf(int count)
{
    return changed<CalendarProposalPayload>(
        firstOf(fixtures::calendarProposalStates()), [&](CalendarProposalPayload &p) {
            const auto one = p.attendees.value(0);
            p.attendees.clear();
            for (int i = 0; i < count; ++i) {
                auto attendee = one;
                attendee.email = QStringLiteral("guest%1@example.com").arg(i);
                attendee.displayName = QStringLiteral("Guest ") + loneHigh + QString::number(i);
                p.attendees.append(attendee);
            }
        });
}

void drawRow(benchmark::State &state, const ChatMessage &message)
{
    static const bool fonts = [] {
        AppFont::registerFonts();
        return true;
    }();
    (void)fonts;
    MessageRowState rowState;
    rowState.message = message;
    rowState.thread.id = QStringLiteral("t");
    for (auto _ : state) {
        MessageRow row(rowState, MessageRowServices{}, 700);
        const int height = row.heightForWidth(700);
        row.resize(700, std::max(height, 1));
        row.show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(height);
    }
}

// range(0): candidates or events; the ordinary fixture is the floor.
void BM_HostilePicker(benchmark::State &state)
{
    drawRow(state, pickerOf(int(state.range(0))));
}
void BM_HostileEvents(benchmark::State &state)
{
    drawRow(state, fixtures::cardMessage(QStringLiteral("events"), fixtures::calendarEvents(int(state.range(0)))));
}
// range(0): bytes of text.
void BM_HostileMail(benchmark::State &state)
{
    drawRow(state, mailOf(int(state.range(0))));
}
void BM_HostileSlack(benchmark::State &state)
{
    drawRow(state, slackOf(int(state.range(0))));
}
void BM_HostileDraft(benchmark::State &state)
{
    drawRow(state, draftOf(int(state.range(0))));
}
void BM_HostileCalendar(benchmark::State &state)
{
    drawRow(state, calendarOf(int(state.range(0))));
}
// range(0): attendees, every one listed (they are never cut).
void BM_HostileAttendees(benchmark::State &state)
{
    drawRow(state, attendeesOf(int(state.range(0))));
}

BENCHMARK(BM_HostilePicker)->Arg(3)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HostileEvents)->Arg(3)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HostileMail)->Arg(200)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HostileSlack)->Arg(200)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HostileDraft)->Arg(200)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HostileCalendar)->Arg(200)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HostileAttendees)->Arg(3)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
