/*
 * Checks VaultEntry against lists of (name, value) members. Each row is built the way a reader
 * builds an entry, and is then read back through members(), value(), view(), valuePrefix() and
 * titleAndDescriptionViews(). The same members are also written with setValue() into an empty
 * entry, and the entry is sent through a VaultDocument's text form. Further tests change or remove
 * one member and check three things: the result equals an entry built from the expected members,
 * the uid is kept, and a copy taken before the change still holds the old members.
 */
#include "core/text/json_string.h"
#include "core/vault/vault_document.h"
#include "test_program.h"

#include <QtTest>

namespace test_vault_entry {

namespace {

using Members = QList<VaultEntry::Member>;

// A high surrogate with no low half after it, which UTF-8 cannot encode, so rows holding it put
// the entry into the UTF-16 form the class comment describes.
const QString kLoneSurrogate = QString(QChar(u'\xd800'));
// Longer than two bytes of length can say.
const QString kLong = QString(70000, u'x');

// The entry as a reader makes it: every member added, then the entry written once.
VaultEntry built(const Members& members)
{
    // Every member goes through one builder and the entry comes out of take() once, so these tests
    // check the packed form a reader produces.
    VaultEntry::Builder builder;
    for (const VaultEntry::Member& member : members)
        builder.add(member.first, member.second);
    return builder.take();
}

// What value() gives cut to `length` units, never inside a surrogate pair.
QString prefixOf(const QString& text, qsizetype length)
{
    // A value no longer than the limit comes back whole, which is also the expected result for the
    // size and size + 1 lengths tried below.
    if (text.size() <= length)
        return text;
    // Example: for "a🔑" (three UTF-16 units) and length 2, unit 1 is the high half of the key, so
    // the cut moves back to length 1 and gives "a".
    return text.left(text.at(length - 1).isHighSurrogate() ? length - 1 : length);
}

} // namespace

// An entry keeps its members packed in one block, in UTF-8 or, for texts UTF-8 cannot carry, in
// UTF-16; whatever is put in comes out as it was, and an entry changed into another compares equal
// to one made with the other's members from the start.
class TestVaultEntry : public QObject
{
    Q_OBJECT

private slots:
    // Each row is a list of members in order; names may repeat known keys, be unknown, be empty,
    // or carry text that needs UTF-16.
    void anEntryGivesBackItsMembersExactly_data()
    {
        QTest::addColumn<Members>("members");
        QTest::newRow("no members") << Members{};
        // Both the name and the values are empty, to show that empty text is kept as a member and
        // not dropped.
        QTest::newRow("empty name and values") << Members{{VaultEntry::kTitle, QString()}, {QString(), QString()}};
        QTest::newRow("known and unknown names") << Members{{QStringLiteral("custom"), QStringLiteral("c")},
                                                            {VaultEntry::kTitle, QStringLiteral("t")},
                                                            {VaultEntry::kPassword, QStringLiteral("p")},
                                                            {VaultEntry::kDescription, QStringLiteral("d")},
                                                            {VaultEntry::kUpdatedTime, QStringLiteral("u")},
                                                            {VaultEntry::kTotpId, QStringLiteral("i")},
                                                            {QStringLiteral("Title"), QStringLiteral("another name")}};
        QTest::newRow("non-ASCII") << Members{{QStringLiteral(u"ключ"), QStringLiteral(u"Café 密码 🔑")},
                                              {VaultEntry::kDescription, QStringLiteral(u"\U0010FFFF")}};
        QTest::newRow("byte-order mark first")
            << Members{{QStringLiteral(u"\ufeffname"), QStringLiteral(u"\ufeffvalue")},
                       {VaultEntry::kTitle, QStringLiteral(u"\ufeff")}};
        QTest::newRow("lone surrogates") << Members{
            {VaultEntry::kTitle, QStringLiteral("a") + kLoneSurrogate + QStringLiteral("b")},
            {kLoneSurrogate + QStringLiteral("name"), QString(QChar(u'\xdc00'))},
            {VaultEntry::kDescription, QStringLiteral(u"é 🔑")}};
        // Both values are 70000 units long, more than a two-byte length can hold; the é makes the
        // second one non-ASCII.
        QTest::newRow("value over 65,535 characters")
            << Members{{VaultEntry::kTitle, kLong}, {QStringLiteral("x"), QStringLiteral(u"é") + kLong}};
        // The lone surrogate keeps this entry out of UTF-8, so the 70000-unit title must come back
        // whole from the UTF-16 form.
        QTest::newRow("value over 32,767 characters beside a lone surrogate")
            << Members{{VaultEntry::kTitle, kLong}, {QStringLiteral("x"), kLoneSurrogate}};
        // "a🔑€é" is 5 UTF-16 units and 1+4+3+2 = 10 UTF-8 bytes, so the title is 25000 units and
        // 50000 bytes; the description is 10000 units and 20000 bytes.
        QTest::newRow("long value of one to four bytes a character")
            << Members{{VaultEntry::kTitle, QStringLiteral(u"a🔑€é").repeated(5000)},
                       {VaultEntry::kDescription, QStringLiteral(u"🔑").repeated(5000)}};
    }

    void anEntryGivesBackItsMembersExactly()
    {
        QFETCH(Members, members);

        const VaultEntry entry = built(members);
        // members() must keep the order the members were added in, not a sorted or grouped order.
        QCOMPARE(entry.members(), members);
        for (const VaultEntry::Member& member : members) {
            QVERIFY(entry.contains(member.first));
            QCOMPARE(entry.value(member.first), member.second);
            // view() is compared without conversion, so it must give the same text as value()
            // whether the entry is stored as UTF-8 or UTF-16.
            QCOMPARE(QAnyStringView::compare(entry.view(member.first), member.second), 0);
            const qsizetype size = member.second.size();
            // The lengths cover short cuts, one cut past most values, and the three lengths around
            // each value's own size. Example: for a 70000-unit value, 69999 drops the last unit.
            for (qsizetype length :
                 {qsizetype(1), qsizetype(2), qsizetype(5), qsizetype(2048), size - 1, size, size + 1}) {
                // For an empty value the list gives -1 and 0, which are skipped; only lengths of 1
                // and up are asked for.
                if (length > 0)
                    QCOMPARE(entry.valuePrefix(member.first, length), prefixOf(member.second, length));
            }
        }
        // A name that no member has gives a null view, false from contains(), and nothing from
        // find().
        QVERIFY(entry.view(u"absent").isNull());
        QVERIFY(!entry.contains(u"absent"));
        QVERIFY(!entry.find(u"absent"));
        const auto [title, description] = entry.titleAndDescriptionViews();
        for (const auto& [view, name] :
             {std::pair{title, VaultEntry::kTitle}, std::pair{description, VaultEntry::kDescription}}) {
            // Each of the two views is null exactly when its name is absent, and otherwise matches
            // view() for that name.
            QCOMPARE(view.isNull(), !entry.contains(name));
            QCOMPARE(QAnyStringView::compare(view, entry.view(name)), 0);
        }

        // setValue() on an empty entry appends each new name in turn, so the result must equal the
        // built entry, order included.
        VaultEntry edited;
        for (const VaultEntry::Member& member : members)
            edited.setValue(member.first, member.second);
        QCOMPARE(edited, entry);

        // The stored text, as every document, holds U+FFFD for a surrogate that is not half of a pair.
        Members stored;
        // The expected text is each member sent through UTF-8 and back, which is what a document's
        // text holds.
        for (const VaultEntry::Member& member : members)
            stored.append({JsonString::textOf(JsonString::utf8Of(member.first)),
                           JsonString::textOf(JsonString::utf8Of(member.second))});
        // A category named "A" holding only this entry is written to text and read back; the
        // result must equal an entry built from the converted members.
        VaultDocument document;
        document.categories().append(VaultCategory{QStringLiteral("A"), {entry}});
        QCOMPARE(VaultDocument::fromText(document.toText()).categories(),
                 QList<VaultCategory>({VaultCategory{QStringLiteral("A"), {built(stored)}}}));
    }

    // Each row gives the starting members, one name and new value for setValue(), and the members
    // expected afterwards.
    void setValueKeepsThePlaceOfTheMemberItChanges_data()
    {
        QTest::addColumn<Members>("before");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<Members>("after");
        const QString longer(200, u'b');
        QTest::newRow("longer value") << Members{{VaultEntry::kTitle, QStringLiteral("a")},
                                                 {VaultEntry::kPassword, QStringLiteral("p")}}
                                      << VaultEntry::kTitle << longer
                                      << Members{{VaultEntry::kTitle, longer},
                                                 {VaultEntry::kPassword, QStringLiteral("p")}};
        QTest::newRow("shorter value") << Members{{VaultEntry::kTitle, longer},
                                                  {QStringLiteral("custom"), QStringLiteral("c")}}
                                       << VaultEntry::kTitle << QString()
                                       << Members{{VaultEntry::kTitle, QString()},
                                                  {QStringLiteral("custom"), QStringLiteral("c")}};
        // The new value is 70000 units, so the member grows past a two-byte length while keeping
        // its first place.
        QTest::newRow("unknown name, much longer value")
            << Members{{QStringLiteral("x"), QStringLiteral("1")}, {VaultEntry::kTitle, QStringLiteral("t")}}
            << QStringLiteral("x") << kLong
            << Members{{QStringLiteral("x"), kLong}, {VaultEntry::kTitle, QStringLiteral("t")}};
        // A name that is not yet in the entry goes to the end.
        QTest::newRow("new member appended")
            << Members{{VaultEntry::kTitle, QStringLiteral("t")}} << VaultEntry::kTotpId << QStringLiteral("id")
            << Members{{VaultEntry::kTitle, QStringLiteral("t")}, {VaultEntry::kTotpId, QStringLiteral("id")}};
        // These two rows move the entry into the UTF-16 form and back out of it, and the é in the
        // other member must survive both moves.
        QTest::newRow("a lone surrogate comes in")
            << Members{{VaultEntry::kTitle, QStringLiteral(u"é")}, {QStringLiteral("x"), QStringLiteral("y")}}
            << QStringLiteral("x") << kLoneSurrogate
            << Members{{VaultEntry::kTitle, QStringLiteral(u"é")}, {QStringLiteral("x"), kLoneSurrogate}};
        QTest::newRow("the lone surrogate goes")
            << Members{{VaultEntry::kTitle, QStringLiteral(u"é")}, {QStringLiteral("x"), kLoneSurrogate}}
            << QStringLiteral("x") << QStringLiteral("y")
            << Members{{VaultEntry::kTitle, QStringLiteral(u"é")}, {QStringLiteral("x"), QStringLiteral("y")}};
    }

    void setValueKeepsThePlaceOfTheMemberItChanges()
    {
        QFETCH(Members, before);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(Members, after);

        VaultEntry entry = built(before);
        // The uid is set before the change so the test can check that setValue() leaves it alone.
        entry.setUid(7);
        // The copy is taken before the change; it must keep the old members, so a change made
        // through one entry must not show in another.
        const VaultEntry copy = entry;
        entry.setValue(key, value);

        QCOMPARE(entry.members(), after);
        QCOMPARE(entry, built(after));
        QCOMPARE(entry.uid(), quint64(7));
        QCOMPARE(copy.members(), before);
    }

    // Each row gives the starting members, the name to remove, what remove() should return, and
    // the members left afterwards.
    void removeDropsThatMemberAlone_data()
    {
        QTest::addColumn<Members>("before");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<Members>("after");
        const Members three{{VaultEntry::kTitle, QStringLiteral("t")},
                            {VaultEntry::kPassword, QStringLiteral("p")},
                            {QStringLiteral("custom"), QStringLiteral("c")}};
        QTest::newRow("first") << three << VaultEntry::kTitle << true << three.mid(1);
        QTest::newRow("middle") << three << VaultEntry::kPassword << true << Members{three.at(0), three.at(2)};
        QTest::newRow("last, unknown name") << three << QStringLiteral("custom") << true << three.mid(0, 2);
        // "Custom" differs from "custom" only in case; remove() must return false and change
        // nothing, so names compare case-sensitively.
        QTest::newRow("absent") << three << QStringLiteral("Custom") << false << three;
        QTest::newRow("the only one") << three.mid(0, 1) << VaultEntry::kTitle << true << Members{};
        // Removing the only member that needed UTF-16 must leave an entry equal to one built from
        // the é title alone.
        QTest::newRow("the one with a lone surrogate")
            << Members{{VaultEntry::kTitle, QStringLiteral(u"é")}, {QStringLiteral("x"), kLoneSurrogate}}
            << QStringLiteral("x") << true << Members{{VaultEntry::kTitle, QStringLiteral(u"é")}};
    }

    void removeDropsThatMemberAlone()
    {
        QFETCH(Members, before);
        QFETCH(QString, key);
        QFETCH(bool, removed);
        QFETCH(Members, after);

        VaultEntry entry = built(before);
        const VaultEntry copy = entry;

        // remove() reports whether a member was found, and the remaining members keep their order.
        QCOMPARE(entry.remove(key), removed);
        QCOMPARE(entry.members(), after);
        QCOMPARE(entry, built(after));
        QCOMPARE(copy.members(), before);
    }
};

} // namespace test_vault_entry

// The .moc include that follows supplies the meta-object code that Q_OBJECT needs for a class
// declared in a .cpp file.
QUILLBOX_TEST_MAIN(test_vault_entry::TestVaultEntry)
#include "test_vault_entry.moc"
