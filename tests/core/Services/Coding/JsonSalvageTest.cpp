/*
 * Feeds damaged JSON to JsonSalvage::arrayObjects and checks, by their ids, which objects of the
 * named array come back and in what order.
 */
#include "core/Services/Coding/JsonSalvage.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace quillstead;

namespace {

QStringList idsOf(const QList<QJsonObject> &objects)
{
    QStringList ids;
    // "?" marks an object that was returned without a readable string id, so a damaged element
    // still shows its place in the list.
    for (const QJsonObject &object : objects)
        ids.append(object.value(QStringLiteral("id")).toString(QStringLiteral("?")));
    return ids;
}

TEST(JsonSalvage, TheWholeElementsOfADamagedArrayAreRead)
{
    // A cut element is dropped, while a closed one with broken strings still yields an object and
    // must not take its intact neighbour "b" with it.
    const struct
    {
        const char *name;
        QByteArray text;
        QStringList ids;
    } rows[] = {
        {"whole", R"({"items":[{"id":"a","n":{"x":1}},{"id":"b"}]})", {"a", "b"}},
        {"cut in the second", R"({"items":[{"id":"a","n":{"x":1}},{"id":"b)", {"a"}},
        {"a broken quote in the first",
         "{\"items\":[{\"id\":\"a\",\"t\":\"1\x01\",xbo\"`q\",\"n\":{\"x\":1}},{\"id\":\"b\"}]}",
         {"?", "b"}},
        {"a lost quote that turns the rest of the element inside out",
         "{\"items\":[{\"t\":\"1\",xd\"`\"R5\",\"id\":\"a\",\"n\":{\"x\":1}},{\"id\":\"b\"}]}",
         {"?", "b"}},
        {"a brace inside a string", R"({"items":[{"id":"a","s":"}{"},{"id":"b"}]})", {"a", "b"}},
        {"zeroes", QByteArray(40, '\0'), {}},
        {"no such key", R"({"other":[{"id":"a"}]})", {}},
    };
    for (const auto &row : rows)
        EXPECT_EQ(idsOf(JsonSalvage::arrayObjects(row.text, QStringLiteral("items"))), row.ids) << row.name;
}

} // namespace
