/*
 * Feeds hand-written vCard bytes to VCardReader::parse and compares the cards and the list of
 * unreadable files it returns, then does the same through VCardAddressBook with real files in a
 * temporary folder. Most parser tests are tables: a loop parses each row, and the row's name goes
 * into the failure message, so one bad row does not hide the others. A read result has two
 * independent halves, items and unreadable, and a damaged input may fill both. The folder tests
 * write their files first and read them back through cards(), which reports faults by path.
 */
#include "platform/Contacts/AddressBook.h"
#include "platform/Contacts/VCardReader.h"

#include "tests/support/TempFixtures.h"
#include "tests/support/UnreadableFilePrinter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <ostream>

using namespace quillstead;

namespace quillstead {
// Readable failures: the label and the value.
inline void PrintTo(const AddressBookCard::Labelled &labelled, std::ostream *out)
{
    *out << '{' << labelled.label.toStdString() << ": " << labelled.value.toStdString() << '}';
}
} // namespace quillstead
using Labelled = AddressBookCard::Labelled;

namespace {

// Parses input that must hold exactly one card and no fault. The checks are EXPECT, as gtest's
// ASSERT macros return without a value and cannot stand in a function that returns a card. After a
// failed count the test therefore goes on, and value(0) gives a default-constructed card for an
// empty list where operator[] would be out of range.
AddressBookCard only(const QByteArray &vcard)
{
    const auto read = VCardReader::parse(vcard, QStringLiteral("people.vcf"));
    EXPECT_EQ(read.items.size(), 1);
    EXPECT_TRUE(read.unreadable.isEmpty());
    return read.items.value(0);
}

} // namespace

TEST(VCardReader, ReadsTheFieldsTheImportUses)
{
    // The rows lean on the order of N, which is family name first: "N:Brandt;Marlo;;;" is expected
    // as "Marlo", "Brandt". Where a property has several types, the label expected here comes from
    // the first one: CELL,VOICE gives "mobile", while IPHONE followed by CELL gives "iPhone".
    const struct
    {
        const char *name;
        // Raw bytes, not text, because some rows hold Latin-1 or a UTF-8 sequence cut by a fold.
        // In "G\xc3\r\n \xbcnther" the line break and one space drop out, and c3 bc meet again as
        // ü, so unfolding has to come before decoding. A \x escape swallows every hex digit after
        // it, so the letter that follows one must not be a to f.
        QByteArray vcard;
        // Filled by position: identifier, given name, family name, organization, title, phones,
        // e-mails, relations, and the FN text last. Members left off the end are
        // default-initialized, so the vCard 4.0 row, which has no FN line, expects an empty last
        // field.
        AddressBookCard expected;
    } rows[] = {
        {"vCard 3.0 with N, ORG, TITLE and typed numbers",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:abc-1\r\nN:Brandt;Marlo;;;\r\nFN:Marlo Brandt\r\n"
         "ORG:Harbour Works;Design\r\nTITLE:Designer\r\nTEL;TYPE=MAIN:+1 555 0100\r\n"
         "TEL;TYPE=CELL,VOICE:+1 555 0101\r\nTEL;type=IPHONE;type=CELL:+1 555 0102\r\n"
         "EMAIL;TYPE=INTERNET,WORK:marlo@harbour.example\r\nEND:VCARD\r\n",
         {"abc-1",
          "Marlo",
          "Brandt",
          "Harbour Works",
          "Designer",
          {{"main", "+1 555 0100"}, {"mobile", "+1 555 0101"}, {"iPhone", "+1 555 0102"}},
          {{"internet", "marlo@harbour.example"}},
          {},
          "Marlo Brandt"}},
        {"vCard 4.0 with uri values and RELATED types",
         "BEGIN:VCARD\nVERSION:4.0\nUID:urn:uuid:42\nN:Lind;Oskar;;;\nTEL;VALUE=uri;TYPE=\"cell,voice\":tel:+1-555-"
         "0199\n"
         "EMAIL:mailto:oskar@example.com\nRELATED;TYPE=spouse;VALUE=text:Ada\nRELATED;TYPE=sweetheart:Bo\n"
         "RELATED;TYPE=sibling:Cy\nRELATED;TYPE=kin:Di\nRELATED;TYPE=friend:Ed\nEND:VCARD\n",
         {"urn:uuid:42",
          "Oskar",
          "Lind",
          "",
          "",
          {{"mobile", "+1-555-0199"}},
          {{"", "oskar@example.com"}},
          {{"spouse", "Ada"}, {"partner", "Bo"}, {"sibling", "Cy"}, {"kin", "Di"}, {"friend", "Ed"}}}},
        {"labelled related names in groups",
         "BEGIN:VCARD\nVERSION:3.0\nUID:g\nFN:Tamsin\nitem1.X-ABRELATEDNAMES:Mum\nitem1.X-ABLabel:_$!<Mother>!$_\n"
         "item2.X-ABRELATEDNAMES:Coach\nitem2.X-ABLabel:Coach\nEND:VCARD\n",
         {"g", "Tamsin", "", "", "", {}, {}, {{"mother", "Mum"}, {"Coach", "Coach"}}, "Tamsin"}},
        {"FN is the given name when N is absent; folded lines and escapes",
         "BEGIN:VCARD\nVERSION:3.0\nUID:f\nFN:Harbour\n  Works\\, Ltd\nTITLE:Lead\\; Ops\nEND:VCARD\n",
         {"f", "Harbour Works, Ltd", "", "", "Lead; Ops", {}, {}, {}, "Harbour Works, Ltd"}},
        {"an empty N is no name: FN is the given name",
         "BEGIN:VCARD\nUID:n\nN:;;;;\nFN:Acme Support\nORG:Acme\nEND:VCARD\n",
         {"n", "Acme Support", "", "Acme", "", {}, {}, {}, "Acme Support"}},
        {"FN kept beside N, in its own order",
         "BEGIN:VCARD\nUID:j\nN:山田;太郎;;;\nFN:山田 太郎\nEND:VCARD\n",
         {"j", "太郎", "山田", "", "", {}, {}, {}, "山田 太郎"}},
        {"vCard 2.1 from a phone: quoted-printable UTF-8 and bare types",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nUID:q\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=C3=96zt=C3=BCrk;Ay=C5=9Fe;;"
         ";\r\n"
         "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Ay=C5=9Fe =C3=96zt=C3=BCrk\r\nTEL;CELL:+90 555 0100\r\n"
         "END:VCARD\r\n",
         {"q", "Ayşe", "Öztürk", "", "", {{"mobile", "+90 555 0100"}}, {}, {}, "Ayşe Öztürk"}},
        {"quoted-printable soft line breaks join, and the bare 2.1 parameter",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nUID:s\r\nN;QUOTED-PRINTABLE;CHARSET=UTF-8:=C3=96zt=C3=BC=\r\nrk;Ay=\r\n=C5=9Fe;"
         ";;\r\n"
         "END:VCARD\r\n",
         {"s", "Ayşe", "Öztürk", "", "", {}, {}, {}, ""}},
        {"a fold inside a UTF-8 sequence joins the sequence whole",
         "BEGIN:VCARD\r\nUID:u\r\nFN:G\xc3\r\n \xbcnther\r\nEND:VCARD\r\n",
         {"u", "Günther", "", "", "", {}, {}, {}, "Günther"}},
        {"an 8-bit value in the charset it names",
         "BEGIN:VCARD\nVERSION:2.1\nUID:l\nFN;CHARSET=ISO-8859-1:M\xfcller\nEND:VCARD\n",
         {"l", "Müller", "", "", "", {}, {}, {}, "Müller"}},
    };
    // Whole cards are compared, so a value that lands in a field the row leaves empty fails as
    // well as a missing one.
    for (const auto &row : rows)
        EXPECT_EQ(only(row.vcard), row.expected) << row.name;
}

// Apple's exporters label a property through its group: item1.TEL with item1.X-ABLabel, the label
// custom text or a built-in one wrapped as "_$!<Mobile>!$_" (the kind a TYPE would name).
TEST(VCardReader, GroupedPropertiesTakeTheirGroupsLabel)
{
    // Each row gives only the property lines; the loop below puts the same card around them.
    const struct
    {
        const char *name;
        // Has to end in a newline, as END:VCARD is appended directly and would otherwise become
        // part of the last value, leaving the card open.
        QByteArray lines;
        // All three lists are checked for each row, so a number filed under e-mails fails twice.
        // Built-in labels are expected in lower case when they are known words, HomeFAX as
        // "homefax", while the unknown relation Godmother keeps its capital.
        QList<Labelled> phones, emails, relations;
    } rows[] = {
        {"a custom label, the group's type left aside",
         "item1.TEL;type=pref:+49 30 1234\nitem1.X-ABLabel:B\xc3\xbcro\n",
         {{"Büro", "+49 30 1234"}},
         {},
         {}},
        {"the label written before its property",
         "item2.X-ABLabel:Labor\nitem2.TEL:+49 30 99\n",
         {{"Labor", "+49 30 99"}},
         {},
         {}},
        {"a built-in label is the word its type would give",
         "item1.TEL:+49 170 1\nitem1.X-ABLabel:_$!<Mobile>!$_\nitem2.TEL:+49 30 2\nitem2.X-ABLabel:_$!<Main>!$_\n"
         "item3.TEL:+49 30 3\nitem3.X-ABLabel:_$!<HomeFAX>!$_\n",
         {{"mobile", "+49 170 1"}, {"main", "+49 30 2"}, {"homefax", "+49 30 3"}},
         {},
         {}},
        {"e-mail addresses",
         "item1.EMAIL;type=INTERNET;type=pref:kai@verein.example\nitem1.X-ABLabel:Verein\n"
         "item2.EMAIL;type=INTERNET:kai@home.example\nitem2.X-ABLabel:_$!<Other>!$_\n",
         {},
         {{"Verein", "kai@verein.example"}, {"other", "kai@home.example"}},
         {}},
        {"a group without a label keeps its types",
         "ITEM1.TEL;type=CELL:+49 170 9\n",
         {{"mobile", "+49 170 9"}},
         {},
         {}},
        {"labels belong to their own group",
         "item1.TEL:+49 30 1\nitem2.TEL;type=WORK:+49 30 2\nitem1.X-ABLabel:Praxis\n",
         {{"Praxis", "+49 30 1"}, {"work", "+49 30 2"}},
         {},
         {}},
        {"a built-in relation the English words lack is the word unwrapped",
         "item1.X-ABRELATEDNAMES:Ines\nitem1.X-ABLabel:_$!<Godmother>!$_\n",
         {},
         {},
         {{"Godmother", "Ines"}}},
    };
    for (const auto &row : rows) {
        const AddressBookCard card = only("BEGIN:VCARD\nVERSION:3.0\nUID:k\nFN:Kai\n" + row.lines + "END:VCARD\n");
        EXPECT_EQ(card.phoneNumbers, row.phones) << row.name;
        EXPECT_EQ(card.emailAddresses, row.emails) << row.name;
        EXPECT_EQ(card.relations, row.relations) << row.name;
    }
}

// A property's group prefix (item1.) never keeps it from being read.
TEST(VCardReader, GroupedNamesAreReadAsTheirProperty)
{
    // Every property sits in a different group and none has a label, so the prefix alone is under
    // test. The expected card is in parentheses because the preprocessor would split the macro's
    // arguments at the commas between the braces.
    EXPECT_EQ(only("BEGIN:VCARD\nVERSION:3.0\nitem1.UID:g\nitem2.N:Brandt;Marlo;;;\nitem3.FN:Marlo Brandt\n"
                   "item4.ORG:Harbour Works\nitem5.TITLE:Designer\nEND:VCARD\n"),
              (AddressBookCard{"g", "Marlo", "Brandt", "Harbour Works", "Designer", {}, {}, {}, "Marlo Brandt"}));
}

TEST(VCardReader, CardsWithoutUidKeepAStableIdentifier)
{
    // Two cards without a UID in one file, so the reader has to make up both identifiers.
    const QByteArray file = "BEGIN:VCARD\nFN:A\nEND:VCARD\nBEGIN:VCARD\nFN:B\nEND:VCARD\n";
    const auto first = VCardReader::parse(file, QStringLiteral("a.vcf")).items;
    // The same bytes under the same name, parsed a second time: equal identifiers mean that they
    // are derived from the input and not drawn at random or counted across calls.
    const auto again = VCardReader::parse(file, QStringLiteral("a.vcf")).items;
    // Only the file name differs here, so the name has to take part in the identifier. Otherwise
    // equal cards from two files would share one.
    const auto elsewhere = VCardReader::parse(file, QStringLiteral("b.vcf")).items;
    // Stops the test before first[0] and first[1] are read from a list that may be too short.
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(first[0].identifier, again[0].identifier);
    EXPECT_NE(first[0].identifier, first[1].identifier);
    EXPECT_NE(first[0].identifier, elsewhere[0].identifier);
    EXPECT_TRUE(first[0].identifier.startsWith(QLatin1String("vcard-")));
}

// A damaged file keeps every card read whole and is named with the first fault found.
TEST(VCardReader, HostileInput)
{
    using Reason = UnreadableFile::Reason;
    const struct
    {
        const char *name;
        QByteArray bytes;
        // Counts the cards that survive, whatever the reason says. For the input cut short after a
        // whole card, A has its END and stays, B has none and is dropped, so the row expects 1
        // together with truncated.
        qsizetype cards;
        // Without a value the input must be reported as read in full, even where some of its lines
        // are malformed.
        std::optional<Reason> reason;
    } rows[] = {
        {"empty", "", 0, Reason::notThisFormat},
        {"no card", "FN:Loose\nTEL:1\n", 0, Reason::notThisFormat},
        {"zero-filled", QByteArray(512, '\0'), 0, Reason::notText},
        {"NUL bytes after a card", "BEGIN:VCARD\nFN:A\nEND:VCARD\n" + QByteArray(64, '\0'), 1, Reason::notText},
        {"unterminated card", "BEGIN:VCARD\nFN:A\n", 0, Reason::truncated},
        {"cut short after a whole card", "BEGIN:VCARD\nFN:A\nEND:VCARD\nBEGIN:VCARD\nFN:B\nTEL:+49 30", 1,
         Reason::truncated},
        {"END without BEGIN", "END:VCARD\n", 0, Reason::notThisFormat},
        {"BEGIN twice keeps the second", "BEGIN:VCARD\nFN:A\nBEGIN:VCARD\nFN:B\nEND:VCARD\n", 1, Reason::truncated},
        {"invalid UTF-8", "BEGIN:VCARD\nFN:\xff\xfe\nEND:VCARD\n", 1, Reason::notUtf8},
        {"a lone surrogate", "BEGIN:VCARD\nFN:A\xed\xa0\x80\nEND:VCARD\n", 1, Reason::notUtf8},
        {"invalid UTF-8 in quoted-printable", "BEGIN:VCARD\nFN;ENCODING=QUOTED-PRINTABLE:M=FCller\nEND:VCARD\n", 1,
         Reason::notUtf8},
        {"8-bit text in the charset it names", "BEGIN:VCARD\nFN;CHARSET=ISO-8859-1:M\xfcller\nEND:VCARD\n", 1,
         std::nullopt},
        {"lines without colon", "BEGIN:VCARD\n;;;\n:\nFN\nEND:VCARD\n", 1, std::nullopt},
        {"unbalanced quotes", "BEGIN:VCARD\nTEL;TYPE=\"cell:1\nEND:VCARD\n", 1, std::nullopt},
        {"trailing backslash", "BEGIN:VCARD\nFN:a\\\nEND:VCARD\n", 1, std::nullopt},
        {"over the size bound", "BEGIN:VCARD\nNOTE:" + QByteArray(VCardReader::maximumFileBytes, 'x') + "\nEND:VCARD\n",
         0, Reason::tooLarge},
    };
    for (const auto &row : rows) {
        const ReadResult<AddressBookCard> read = VCardReader::parse(row.bytes, QStringLiteral("x.vcf"));
        EXPECT_EQ(read.items.size(), row.cards) << row.name;
        // At most one entry is expected per input, under the name handed to parse. Both branches
        // spell out the list type because the conditional operator needs a common type and a bare
        // braced list has none.
        const QList<UnreadableFile> expected
            = row.reason ? QList<UnreadableFile>{{QStringLiteral("x.vcf"), *row.reason}} : QList<UnreadableFile>();
        EXPECT_EQ(read.unreadable, expected) << row.name;
    }

    QByteArray many;
    // Ten cards more than the limit, each of 22 bytes and without a single property; an empty card
    // still counts as an item. The input must stay within maximumFileBytes, since an oversized one
    // gives tooLarge and no cards at all.
    for (int i = 0; i < VCardReader::maximumCardsPerFile + 10; ++i)
        many += "BEGIN:VCARD\nEND:VCARD\n";
    const ReadResult<AddressBookCard> read = VCardReader::parse(many, QStringLiteral("x.vcf"));
    // Reaching the limit keeps the cards read so far, unlike the size bound, and still reports the
    // file once.
    EXPECT_EQ(read.items.size(), VCardReader::maximumCardsPerFile);
    EXPECT_EQ(read.unreadable,
              (QList<UnreadableFile>{{QStringLiteral("x.vcf"), UnreadableFile::Reason::tooManyItems}}));
}

TEST(VCardAddressBook, ReadsTheFolderAndIsDeniedWithoutIt)
{
    test::TempDir dir;
    const QString folder = dir.filePath(QStringLiteral("Contacts"));
    // Made while the folder does not exist yet. The same object is asked again after mkpath and
    // must then answer authorized, so the state has to be looked up at each call and not fixed in
    // the constructor.
    VCardAddressBook book(folder);
    EXPECT_EQ(book.authorization(), AddressBookAuthorization::denied);
    const ReadResult<AddressBookCard> none = book.cards();
    EXPECT_TRUE(none.items.isEmpty());
    // A missing folder is reported like an unreadable file, under the folder's own path, so an
    // empty result can be told from an empty address book.
    EXPECT_EQ(none.unreadable, (QList<UnreadableFile>{{folder, UnreadableFile::Reason::cannotOpen}}));

    ASSERT_TRUE(QDir().mkpath(folder));
    // ASSERT_TRUE returns from the lambda only, which is why it returns nothing; the test itself
    // goes on after a failed open. The file is flushed and closed when the local QFile goes out of
    // scope, so the bytes are on disk before cards() runs.
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile file(QDir(folder).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    // Written in reverse order of name: b.vcf holds UID 2 and a.vcard UID 1. Expecting 1 before 2
    // below therefore checks that files are taken by name and not by time of writing.
    write(QStringLiteral("b.vcf"), "BEGIN:VCARD\nUID:2\nFN:Bea\nEND:VCARD\n");
    write(QStringLiteral("a.vcard"), "BEGIN:VCARD\nUID:1\nFN:Al\nEND:VCARD\n");
    // A valid card under another suffix. It must neither be read nor be listed as unreadable.
    write(QStringLiteral("notes.txt"), "BEGIN:VCARD\nUID:3\nFN:Ignored\nEND:VCARD\n");
    EXPECT_EQ(book.authorization(), AddressBookAuthorization::authorized);
    const ReadResult<AddressBookCard> read = book.cards();
    EXPECT_TRUE(read.unreadable.isEmpty());
    ASSERT_EQ(read.items.size(), 2);
    EXPECT_EQ(read.items[0].identifier, QStringLiteral("1"));
    EXPECT_EQ(read.items[1].identifier, QStringLiteral("2"));

    // Leaves the owner write permission alone, so the folder exists but cannot be listed.
    QFile::setPermissions(folder, QFileDevice::WriteOwner);
    if (!QFileInfo(folder).isReadable()) { // root reads everything
        EXPECT_EQ(book.authorization(), AddressBookAuthorization::denied);
    }
    // Read, write and search permission are all needed to list the folder and delete what is in
    // it, so they are restored before the temporary folder goes away.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// A damaged file is named by its path, with why; the good files' cards and its own whole cards stay.
TEST(VCardAddressBook, NamesTheFilesItCouldNotReadWhole)
{
    test::TempDir dir;
    const QString folder = dir.filePath(QStringLiteral("Contacts"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Returns the path as QFile spells it, for comparison with the reported one. As it returns a
    // value it has to use EXPECT_TRUE where the test above uses ASSERT_TRUE.
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile file(QDir(folder).filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    write(QStringLiteral("a.vcf"), "BEGIN:VCARD\nUID:1\nFN:Al\nEND:VCARD\n");
    // Bea's card is complete and stays; Cy's has no END and is dropped. The file thus adds
    // identifier 2 to the result and a truncated entry to the faults.
    const QString cut
        = write(QStringLiteral("friends.vcf"), "BEGIN:VCARD\nUID:2\nFN:Bea\nEND:VCARD\nBEGIN:VCARD\nUID:3\nFN:Cy");
    const QString zeroes = write(QStringLiteral("work.vcf"), QByteArray(4096, '\0'));
    // One byte over the bound. The bytes hold no card either, yet the size is the reason expected.
    const QString large = write(QStringLiteral("z.vcf"), QByteArray(VCardReader::maximumFileBytes + 1, 'x'));
    const ReadResult<AddressBookCard> read = VCardAddressBook(folder).cards();
    QStringList identifiers;
    for (const AddressBookCard &card : read.items)
        identifiers.append(card.identifier);
    EXPECT_EQ(identifiers, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    // One entry for each damaged file, in order of file name: friends.vcf, work.vcf, z.vcf. The
    // good a.vcf must not appear.
    EXPECT_EQ(read.unreadable,
              (QList<UnreadableFile>{{cut, UnreadableFile::Reason::truncated},
                                     {zeroes, UnreadableFile::Reason::notText},
                                     {large, UnreadableFile::Reason::tooLarge}}));
}
