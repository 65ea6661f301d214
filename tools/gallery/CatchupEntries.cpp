#include "app/Main/Catchup/CatchupReplyCard.h"
#include "tools/gallery/GalleryRegistry.h"

namespace quillstead::gallery {

namespace {

CatchupDraftPayload mailDraft()
{
    CatchupDraftPayload p;
    p.channel = QStringLiteral("email");
    p.sender = QStringLiteral("Priya Natarajan");
    p.time = QStringLiteral("9:05 AM");
    p.inbound = QStringLiteral("Can you send the Q3 numbers before Friday? Finance wants them for the board pack.");
    p.summary = QStringLiteral("Wants the **Q3 numbers** by **Friday**");
    p.setDraft(QStringLiteral("Sure — I'll have them to you Thursday."));
    p.alt = QStringLiteral("Yes, Thursday at the latest.");
    CatchupReplyTarget target;
    target.sendable = true;
    target.emailTo = QStringLiteral("priya@example.com");
    p.replyTarget = target;
    return p;
}

std::unique_ptr<QWidget> card(const CatchupDraftPayload &payload)
{
    return framed(new CatchupReplyCard(QStringLiteral("gallery"), payload, {}, std::nullopt));
}

} // namespace

void registerCatchupViews(GalleryRegistry &registry)
{
    registry.add(QStringLiteral("catchup-card"), QStringLiteral("single"), 720, [] { return card(mailDraft()); });
    registry.add(QStringLiteral("catchup-card"), QStringLiteral("options"), 720, [] {
        CatchupDraftPayload p = mailDraft();
        p.channel = QStringLiteral("slack");
        p.draftOptions = QStringList{QStringLiteral("Tuesday works!"), QStringLiteral("Wednesday is better for me.")};
        p.setDraft(QStringLiteral("Tuesday works!"));
        return card(p);
    });
    registry.add(QStringLiteral("catchup-card"), QStringLiteral("multi-part-sent"), 720, [] {
        CatchupDraftPayload p = mailDraft();
        p.channel = QStringLiteral("imessage");
        p.draftParts = QStringList{QStringLiteral("Yes!"), QStringLiteral("See you at 7"), QStringLiteral("I'll bring wine")};
        p.setDraft(p.draftParts->join(QLatin1Char('\n')));
        p.sentParts = 1;
        return card(p);
    });
    registry.add(QStringLiteral("catchup-card"), QStringLiteral("context"), 720, [] {
        CatchupDraftPayload p = mailDraft();
        CatchupContext context;
        for (int i = 1; i <= 4; ++i)
            context.messages.append({std::nullopt, QStringLiteral("Priya"), i % 2 == 0,
                                     QStringLiteral("Earlier message %1").arg(i), i == 3});
        p.context = context;
        return card(p);
    });
    registry.add(QStringLiteral("catchup-done"), QStringLiteral("sent"), 720, [] {
        CatchupDraftPayload p = mailDraft();
        p.userState = QStringLiteral("sent");
        return framed(new CatchupDoneCard(QStringLiteral("gallery"), p, {}));
    });
}

} // namespace quillstead::gallery
