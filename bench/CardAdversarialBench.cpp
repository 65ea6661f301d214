// Cards built from hostile payloads, as a broken or compromised server could send them: huge lists,
// megabyte texts, unterminated markup and lone surrogates. Each run builds the card's row, measures
// its height and shows it; the floor is the same row with the fixture's ordinary payload.

#include "app/Main/Thread/Cards/IntegrationWriteCard.h"
#include "app/Main/Thread/MessageCard.h"
#include "app/Main/Thread/MessageRow.h"
#include "bench/AgainstFloor.h"
#include "tools/gallery/fixtures/ApprovalCardFixtures.h"
#include "tools/gallery/fixtures/IntegrationCardFixtures.h"
#include "tools/gallery/fixtures/MailCardFixtures.h"
#include "tools/gallery/fixtures/ScheduleCardFixtures.h"
#include "ui/DesignTokens.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

using namespace quillstead;
using quillstead::bench::againstFloor;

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

// `list` made `count` copies of its first row, each copy changed by `vary` with its index.
template <typename Row>
void fillWithCopies(QList<Row> &list, int count, const std::function<void(Row &, int)> &vary)
{
    const Row one = list.value(0);
    list.clear();
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        Row row = one;
        vary(row, i);
        list.append(row);
    }
}

ChatMessage pickerOf(int candidates)
{
    using Candidate = ReplyTargetPickerPayload::Candidate;
    return changed<ReplyTargetPickerPayload>(
        firstOf(fixtures::replyTargetPickerStates()), [&](ReplyTargetPickerPayload &p) {
            fillWithCopies<Candidate>(p.candidates, candidates, [](Candidate &candidate, int i) {
                candidate.id = QString::number(i);
                candidate.contactDisplay = QStringLiteral("Ann ") + loneHigh;
            });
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

// The purchase's label, the Drive summary and the Linear title are one-line fields a card shows whole
// up to a bound.
ChatMessage purchaseOf(int bytes)
{
    return changed<BrowserApprovalProposalPayload>(
        firstOf(fixtures::purchaseApprovalStates()),
        [&](BrowserApprovalProposalPayload &p) { p.label = hostileText(QStringLiteral("Seats"), bytes); });
}

ChatMessage attendeesOf(int count)
{
    using Attendee = CalendarProposalPayload::Attendee;
    return changed<CalendarProposalPayload>(
        firstOf(fixtures::calendarProposalStates()), [&](CalendarProposalPayload &p) {
            fillWithCopies<Attendee>(p.attendees, count, [](Attendee &attendee, int i) {
                attendee.email = QStringLiteral("guest%1@example.com").arg(i);
                attendee.displayName = QStringLiteral("Guest ") + loneHigh + QString::number(i);
            });
        });
}

// `count` items; with `fields`, each holds that many fields (copies of the fixture's first).
ChatMessage approvalItemsOf(int count, std::optional<int> fields = std::nullopt)
{
    using Item = ApprovalRequestPayload::Item;
    using Field = ApprovalRequestPayload::Field;
    return changed<ApprovalRequestPayload>(firstOf(fixtures::approvalRequestStates()), [&](ApprovalRequestPayload &p) {
        fillWithCopies<Item>(p.items, count, [&](Item &item, int i) {
            item.id = QStringLiteral("i%1").arg(i);
            item.title = QStringLiteral("Invite guest ") + loneHigh + QString::number(i);
            if (fields)
                fillWithCopies<Field>(item.fields, *fields,
                                      [](Field &field, int f) { field.label = QStringLiteral("Field %1").arg(f); });
        });
    });
}

// A request body of `bytes` of one string under `depth` objects; the fixture's own body at 0 bytes.
ChatMessage writeBodyOf(int bytes, int depth)
{
    return changed<IntegrationWritePayload>(firstOf(fixtures::integrationWriteStates()),
                                            [&](IntegrationWritePayload &p) {
                                                if (bytes == 0)
                                                    return;
                                                p.bodyJson = QStringLiteral(R"({"k":)").repeated(depth) + u'"'
                                                    + QString(bytes, u'x') + u'"' + QString(depth, u'}');
                                            });
}

MessageRowState rowStateOf(const ChatMessage &message)
{
    static const bool fonts = [] {
        AppFont::registerFonts();
        return true;
    }();
    (void)fonts;
    MessageRowState rowState;
    rowState.message = message;
    rowState.thread.id = QStringLiteral("t");
    return rowState;
}

void drawRow(benchmark::State &state, const ChatMessage &message,
             const std::function<void(MessageRow &)> &afterBuild = {})
{
    const MessageRowState rowState = rowStateOf(message);
    for (auto _ : state) {
        MessageRow row(rowState, MessageRowServices{}, 700);
        if (afterBuild)
            afterBuild(row);
        const int height = row.heightForWidth(700);
        row.resize(700, std::max(height, 1));
        row.show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(height);
    }
}

// The thread's scroll area in a 1280 by 800 window, not shown yet.
std::unique_ptr<QScrollArea> threadArea()
{
    auto area = std::make_unique<QScrollArea>();
    area->setWidgetResizable(true);
    area->resize(1280, 800);
    return area;
}

// The row as users see it: inside the thread's scroll area, shown, its visible part painted, then
// one scroll step painted. The area is returned to be dropped untimed.
std::unique_ptr<QScrollArea> drawScrolledOnce(const MessageRowState &rowState, QImage &canvas)
{
    std::unique_ptr<QScrollArea> area = threadArea();
    area->setAttribute(Qt::WA_DontShowOnScreen);
    area->setWidget(new MessageRow(rowState, MessageRowServices{}, 700));
    area->show();
    QCoreApplication::processEvents();
    area->viewport()->render(&canvas);
    QScrollBar *bar = area->verticalScrollBar();
    bar->setValue(bar->value() + 120);
    area->viewport()->render(&canvas);
    benchmark::DoNotOptimize(bar->maximum());
    return area;
}

void drawRowScrolled(benchmark::State &state, const ChatMessage &message)
{
    const MessageRowState rowState = rowStateOf(message);
    QImage canvas(1280, 800, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        drawScrolledOnce(rowState, canvas);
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
// range(0): bytes of the purchase's label.
void BM_HostilePurchase(benchmark::State &state)
{
    drawRow(state, purchaseOf(int(state.range(0))));
}
// range(0): attendees, every one listed (they are never cut).
void BM_HostileAttendees(benchmark::State &state)
{
    drawRow(state, attendeesOf(int(state.range(0))));
}

// range(0): attendees, in the thread's scroll view at a normal window size.
void BM_HostileAttendeesScrolled(benchmark::State &state)
{
    drawRowScrolled(state, attendeesOf(int(state.range(0))));
}
// range(0): approval items, every one a row, in the thread's scroll view.
void BM_HostileApprovalItems(benchmark::State &state)
{
    drawRowScrolled(state, approvalItemsOf(int(state.range(0))));
}
// range(0): approval items of range(1) fields each, drawn in the thread's scroll view against the
// same card with 50 items. The card builds only the rows that can be seen, so more than twice the
// floor's time fails the run.
void BM_ApprovalItemsAgainstFifty(benchmark::State &state)
{
    const int fields = int(state.range(1));
    const MessageRowState floor = rowStateOf(approvalItemsOf(50, fields));
    const MessageRowState many = rowStateOf(approvalItemsOf(int(state.range(0)), fields));
    QImage canvas(1280, 800, QImage::Format_ARGB32_Premultiplied);
    const auto drawn = [&canvas](const MessageRowState &rowState) {
        QElapsedTimer timer;
        timer.start();
        const std::unique_ptr<QScrollArea> area = drawScrolledOnce(rowState, canvas);
        return timer.nsecsElapsed() / 1e6; // the area is dropped after the clock is read
    };
    againstFloor(
        state, [&] { return drawn(floor); }, [&] { return drawn(many); }, 2,
        QStringLiteral("the card of %1 items").arg(state.range(0)), QStringLiteral("the card of 50"));
}

// The row built into the thread's scroll area in a 1280 by 800 window, laid out and the part in view
// painted, as when a message arrives; the window is made before the clock and dropped after it.
double builtRowMs(const MessageRowState &rowState)
{
    std::unique_ptr<QScrollArea> area = threadArea();
    area->show();
    QCoreApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    area->setWidget(new MessageRow(rowState, MessageRowServices{}, 700));
    QCoreApplication::processEvents();
    return timer.nsecsElapsed() / 1e6;
}

// range(0): the card whose one long field holds a megabyte of text (mail, Slack, draft, calendar,
// purchase) against the same card with its ordinary 200 characters. A card lays out only what it
// can show, so the megabyte may cost at most 2.5 times the ordinary card.
void BM_MegabyteFieldAgainstOrdinary(benchmark::State &state)
{
    using Make = ChatMessage (*)(int);
    static const std::pair<const char *, Make> cards[] = {
        {"mail", mailOf}, {"Slack", slackOf}, {"draft", draftOf}, {"calendar", calendarOf}, {"purchase", purchaseOf}};
    const auto &[name, make] = cards[state.range(0)];
    state.SetLabel(name);
    const MessageRowState ordinary = rowStateOf(make(200));
    const MessageRowState megabyte = rowStateOf(make(1 << 20));
    againstFloor(
        state, [&] { return builtRowMs(ordinary); }, [&] { return builtRowMs(megabyte); }, 2.5,
        QStringLiteral("the %1 card with a megabyte field").arg(QLatin1String(name)),
        QStringLiteral("the ordinary card"));
}
// range(0): bytes of the request body's one string; range(1): objects around it (10,000 is past
// what the JSON reader takes, so the body is shown as written). The full request is opened.
void BM_HostileWriteBody(benchmark::State &state)
{
    drawRow(state, writeBodyOf(int(state.range(0)), int(state.range(1))), [](MessageRow &row) {
        if (auto *card = row.findChild<IntegrationWriteCard *>(); card && card->requestToggle())
            card->requestToggle()->click();
    });
}

BENCHMARK(BM_HostilePicker)->Arg(3)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HostileEvents)->Arg(3)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HostileMail)->Arg(200)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HostileSlack)->Arg(200)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HostileDraft)->Arg(200)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HostileCalendar)->Arg(200)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HostilePurchase)->Arg(200)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HostileAttendees)->Arg(3)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HostileAttendeesScrolled)->Arg(3)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HostileApprovalItems)
    ->Arg(3)
    ->Arg(1250)
    ->Arg(2500)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_ApprovalItemsAgainstFifty)
    ->Args({5000, 3})
    ->Args({5000, 50})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_MegabyteFieldAgainstOrdinary)
    ->DenseRange(0, 4)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_HostileWriteBody)
    ->Args({0, 0})
    ->Args({5 << 20, 500})
    ->Args({5 << 20, 10000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
