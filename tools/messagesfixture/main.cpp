// quillstead-messages-fixture: writes a Messages database of sample conversations, for a development
// run pointed at it with MESSAGES_DATABASE_PATH.
//
//   quillstead-messages-fixture OUT.db [--handles N] [--messages N] [--days N]
//
// N one-to-one conversations with +1 555 01xx xxxx numbers (the first two with e-mail addresses),
// each with messages alternating between the person and the user over the last days (rows written
// in an order unlike their dates, every fifth body only archived), the user's reaction closing every
// other conversation (the rest await a reply) and a group chat of the first three people.

#include "tests/support/MessagesDatabaseFixture.h"
#include "tests/support/TypedstreamBlob.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

using quillstead::test::MessagesDatabaseFixture;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes a Messages database of sample conversations."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("out"), QStringLiteral("The database file to write (replaced)."));
    const QCommandLineOption handles(QStringLiteral("handles"), QStringLiteral("Conversations (default 20)."),
                                     QStringLiteral("n"), QStringLiteral("20"));
    const QCommandLineOption messages(QStringLiteral("messages"),
                                      QStringLiteral("Messages per conversation (default 12)."), QStringLiteral("n"),
                                      QStringLiteral("12"));
    const QCommandLineOption days(QStringLiteral("days"), QStringLiteral("Days the messages span (default 10)."),
                                  QStringLiteral("n"), QStringLiteral("10"));
    parser.addOptions({handles, messages, days});
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);

    const int handleCount = qBound(1, parser.value(handles).toInt(), 100000);
    const int perConversation = qBound(1, parser.value(messages).toInt(), 10000);
    const qint64 spanSeconds = qint64(qBound(1, parser.value(days).toInt(), 3650)) * 86400;

    MessagesDatabaseFixture fixture(parser.positionalArguments().first());
    if (!fixture.isOpen()) {
        QTextStream(stderr) << "cannot write " << fixture.path() << '\n';
        return 1;
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<qint64> firstHandles;
    for (int person = 0; person < handleCount; ++person) {
        const QString address = person < 2 ? QStringLiteral("person%1@example.com").arg(person)
                                           : QStringLiteral("+1555%1").arg(1000000 + person, 7, 10, QChar('0'));
        const qint64 handle = fixture.addHandle(address);
        if (firstHandles.size() < 3)
            firstHandles.append(handle);
        const qint64 chat = fixture.addChat({handle});
        // Rows go in an order unlike their dates (the later half first, as history synced in late
        // arrives); every fifth body is only archived; odd people have the last word.
        for (int written = 0; written < perConversation; ++written) {
            const int i = (written + perConversation / 2) % perConversation;
            MessagesDatabaseFixture::Message message;
            message.chat = chat;
            message.at = now.addSecs(-spanSeconds + spanSeconds * (i + 1) / (perConversation + 1) + person);
            message.fromMe = (i + perConversation - person) % 2 == 1;
            const QString text = message.fromMe ? QStringLiteral("Sounds good, see you at %1").arg(i)
                                                : QStringLiteral("Are we still on for %1?").arg(i);
            if (i % 5 == 2)
                message.attributedBody = quillstead::test::typedstreamBlob(text.toUtf8());
            else
                message.text = text;
            fixture.addMessage(message);
        }
        if (person % 2 == 1)
            continue;
        MessagesDatabaseFixture::Message reaction;
        reaction.chat = chat;
        reaction.at = now.addSecs(-60);
        reaction.fromMe = true;
        reaction.text = QStringLiteral("Liked a message");
        reaction.associatedType = 2000;
        fixture.addMessage(reaction);
    }
    if (firstHandles.size() >= 2) {
        MessagesDatabaseFixture::Message group;
        group.chat = fixture.addChat(firstHandles);
        group.at = now.addSecs(-3600);
        group.text = QStringLiteral("Who is bringing what?");
        fixture.addMessage(group);
    }
    fixture.finish();
    return 0;
}
