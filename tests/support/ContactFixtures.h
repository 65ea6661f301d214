#pragma once

#include "core/Services/Contacts/ContactMemory.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace quillstead::test {

// A synthetic address book for store, resolver and benchmark fixtures. Row i has the id
// "syn:<i>", a given and a family name from fixed lists (no name contains another list's name), a
// mail address, an iMessage phone on every second row and a Slack id on every third. Exactly
// `namesakes` rows (the first ones) are called "Tamsin"; no other name contains "tamsin".
inline QList<ContactMemory::StoredContact> syntheticContacts(int count, int namesakes = 3)
{
    static const QStringList given
        = {"Ada",   "Bram", "Cleo",   "Dario", "Edda",  "Fenna", "Gus",    "Hale",    "Ines",  "Jory",
           "Kasia", "Lior", "Mirela", "Nuno",  "Odile", "Pavel", "Quirin", "Rosalie", "Sven",  "Theda",
           "Ulla",  "Vito", "Wanda",  "Xaver", "Yusra", "Zeno",  "Marlo",  "Émile",   "Björn", "Chloé"};
    static const QStringList family
        = {"Aalto",  "Brandt", "Castell",   "Dunmore", "Eskola", "Fairlie", "Grau",  "Holm",   "Ivers",
           "Jessop", "Kowal",  "Lindqvist", "Moreau",  "Novak",  "Okafor",  "Pires", "Quist",  "Rask",
           "Salo",   "Torvik", "Ueda",      "Varga",   "Weller", "Yilmaz",  "Zorn",  "Abbott", "Bauer",
           "Corvin", "Dahl",   "Eames",     "Frost",   "Gale",   "Hart",    "Irwin", "Jarvis"};
    QList<ContactMemory::StoredContact> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        ContactMemory::StoredContact row;
        row.id = QStringLiteral("syn:%1").arg(i, 6, 10, QLatin1Char('0'));
        const QString first = i < namesakes ? QStringLiteral("Tamsin") : given[i % given.size()];
        const qsizetype combinations = given.size() * family.size();
        QString last = i < namesakes ? family[i % family.size()] : family[(i / given.size()) % family.size()];
        if (i >= combinations)
            last += QString::number(i / combinations);
        row.givenName = first;
        row.familyName = last;
        row.displayName = first + QLatin1Char(' ') + last;
        row.gmailAddress = QStringLiteral("person%1@example.com").arg(i);
        if (i % 2 == 0)
            row.imessageAddress = QStringLiteral("+1 555 %1").arg(1000000 + i);
        if (i % 3 == 0) {
            row.slackUserId = QStringLiteral("U%1").arg(100000000 + i);
            row.slackTeamId = QStringLiteral("T00000001");
        }
        row.source = QStringLiteral("synthetic");
        row.createdAt = 1'700'000'000;
        row.updatedAt = 1'700'000'000;
        rows.append(row);
    }
    return rows;
}

// Writes the synthetic rows in one batch and waits until they are stored.
inline void fillContactMemory(ContactMemory &memory, int count, int namesakes = 3)
{
    memory.bulkUpsertContacts(syntheticContacts(count, namesakes));
    memory.waitUntilIdle();
}

} // namespace quillstead::test
