/*
 * Tests the vault document, kept as one JSON text under a single store key. Each member of that
 * text is a category whose array holds entries, and each entry holds string members in stored
 * order. Loading gives Absent, Readable or Unreadable; unreadable text leaves the document empty,
 * and no document may then save over it. Reading is checked against a general JSON parser. Writing
 * must match the JSON library's compact output byte for byte. The timestamp helpers are checked
 * for local-time text and for parsing to microseconds.
 */
#include "core/text/timestamp_text.h"
#include "core/vault/vault_document.h"
#include "platform/platform_error.h"
#include "platform_fixture.h"
#include "test_program.h"

#include <QStringEncoder>
#include <QtTest>

namespace test_vault_document {

using namespace Qt::Literals::StringLiterals;

namespace {

// The key the document reads and writes, as storedAndLoaded and stored rely on.
const QString kKey = QStringLiteral("vault_categories");

// Writes the text straight into the store, so even invalid JSON can be loaded.
VaultDocument storedAndLoaded(PlatformFixture& platform, const QString& text)
{
    platform.keyValueStore().setString(kKey, text);
    return VaultDocument::load();
}

// <absent> marks a missing key, so it is told apart from stored empty text.
QString stored(PlatformFixture& platform)
{
    return platform.keyValueStore().string(kKey).value_or(QStringLiteral("<absent>"));
}

} // namespace

// Each test that touches the store makes its own PlatformFixture instead of sharing one.
class TestVaultDocument : public QObject
{
    Q_OBJECT

private slots:
    void absentReadsAsAnEmptyVault()
    {
        PlatformFixture platform;
        const VaultDocument document = VaultDocument::load();
        QCOMPARE(document.state(), VaultDocument::State::Absent);
        QVERIFY(document.categories().isEmpty());
    }

    // Empty text is Readable and may be replaced, unlike text of only spaces, which the next rows
    // list as Unreadable.
    void emptyTextReadsAsAnEmptyVaultThatMayBeReplaced()
    {
        PlatformFixture platform;
        VaultDocument document = storedAndLoaded(platform, QString());
        QCOMPARE(document.state(), VaultDocument::State::Readable);
        QVERIFY(document.categories().isEmpty());

        document.categories().append(VaultCategory{QStringLiteral("Email"), {}});
        QVERIFY(document.save());
        QCOMPARE(stored(platform), QStringLiteral(R"({"Email":[]})"));
    }

    // Text is unreadable unless it is one JSON object whose members are arrays of objects with
    // only string members.
    void unreadableDocuments_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("not JSON") << QStringLiteral("{not json");
        QTest::newRow("only spaces") << QStringLiteral("   ");
        QTest::newRow("top level array") << QStringLiteral(R"([{"title":"a"}])");
        QTest::newRow("top level text") << QStringLiteral(R"("vault")");
        QTest::newRow("number title") << QStringLiteral(R"({"Email":[{"title":7,"password":""}]})");
        QTest::newRow("null member") << QStringLiteral(R"({"Email":[{"title":"a","description":null}]})");
        QTest::newRow("boolean member") << QStringLiteral(R"({"Email":[{"title":"a","pinned":true}]})");
        QTest::newRow("nested object member") << QStringLiteral(R"({"Email":[{"title":"a","extra":{}}]})");
        QTest::newRow("non-object entry") << QStringLiteral(R"({"Email":["a"]})");
        QTest::newRow("nested array entry") << QStringLiteral(R"({"Email":[[]]})");
        QTest::newRow("non-array category") << QStringLiteral(R"({"Email":{"title":"a"}})");
        QTest::newRow("null category") << QStringLiteral(R"({"Email":null})");
        // The good category A is not kept either; one fault refuses the whole document.
        QTest::newRow("fault after a good category") << QStringLiteral(R"({"A":[{"title":"a"}],"B":[1]})");
        QTest::newRow("trailing garbage") << QStringLiteral(R"({"A":[]} x)");
    }

    // Three documents try to save over unreadable text: the loaded one, one made in memory and one
    // read from "{}". All three must fail.
    void unreadableDocuments()
    {
        QFETCH(QString, text);
        PlatformFixture platform;
        VaultDocument document = storedAndLoaded(platform, text);

        QCOMPARE(document.state(), VaultDocument::State::Unreadable);
        QVERIFY(document.categories().isEmpty());

        document.categories().append(VaultCategory{QStringLiteral("Email"), {}});
        // Counting writes shows the store was never touched, not merely that its text stayed the
        // same.
        const int writesBefore = platform.keyValueStore().writeCount();
        QVERIFY(!document.save());
        VaultDocument madeInMemory;
        madeInMemory.categories().append(VaultCategory{QStringLiteral("Email"), {}});
        QVERIFY(!madeInMemory.save());
        QVERIFY(!VaultDocument::fromText(QStringLiteral("{}")).save());
        QCOMPARE(platform.keyValueStore().writeCount(), writesBefore);
        QCOMPARE(stored(platform), text);
    }

    // The reference is a general JSON parser followed by the shape test.
    void readsWhatAJsonParserReads_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("spaces everywhere")
            << QStringLiteral(" \t\r\n{ \"A\" :\n[ { \"t\" : \"x\" , \"u\":\"\" } , {} ] , \"B\":[ ] }\n");
        QTest::newRow("escapes") << QStringLiteral(
            "{\"A\\\"\":[{\"t\":\"\\\"\\\\\\/\\b\\f\\n\\r\\t\\u00e9\\u00E9\\u0000\"}]}");
        QTest::newRow("escapes in several members")
            << QStringLiteral("{\"A\":[{\"\\u0078\":\"\\n1\",\"title\":\"\\\"t\\\"\",\"y\\t\":\"\\u00e9\"}]}");
        // Repeated names go to the parser; the document must agree with whatever one member the
        // reference object keeps.
        QTest::newRow("repeated names in an entry")
            << QStringLiteral("{\"A\":[{\"x\":\"1\",\"title\":\"t\",\"x\":\"2\",\"\\u0078\":\"3\",\"title\":\"u\"}]}");
        QTest::newRow("surrogate pair escape") << QStringLiteral("{\"A\":[{\"t\":\"\\ud83d\\udd11\"}]}");
        // Lone or malformed surrogate escapes, and the bad escapes below, are judged by the parser
        // alone; the document only has to agree.
        QTest::newRow("lone high surrogate escape") << QStringLiteral("{\"A\":[{\"t\":\"\\ud83d\"}]}");
        QTest::newRow("high surrogate then letter") << QStringLiteral("{\"A\":[{\"t\":\"\\ud83dx\"}]}");
        QTest::newRow("lone low surrogate escape") << QStringLiteral("{\"A\":[{\"t\":\"\\udd11\"}]}");
        QTest::newRow("unknown escape") << QStringLiteral("{\"A\":[{\"t\":\"\\x\"}]}");
        QTest::newRow("short unicode escape") << QStringLiteral("{\"A\":[{\"t\":\"\\u12\"}]}");
        QTest::newRow("bad hex") << QStringLiteral("{\"A\":[{\"t\":\"\\u12G4\"}]}");
        QTest::newRow("raw tab in a string") << QStringLiteral("{\"A\":[{\"t\":\"a\tb\"}]}");
        QTest::newRow("raw DEL and non-ASCII") << QStringLiteral(u"{\"A\":[{\"t\":\"\u007f é 🔑\"}]}");
        QTest::newRow("byte-order mark") << QStringLiteral(u"\ufeff{\"A\":[]}");
        QTest::newRow("empty names") << QStringLiteral(R"({"":[{"":""}]})");
        // Rows a strict parser refuses, such as trailing commas, missing separators, single
        // quotes, non-JSON space and a second document, must leave the document unreadable.
        QTest::newRow("trailing comma in object") << QStringLiteral(R"({"A":[],})");
        QTest::newRow("trailing comma in array") << QStringLiteral(R"({"A":[{},]})");
        QTest::newRow("trailing comma in entry") << QStringLiteral(R"({"A":[{"t":"x",}]})");
        QTest::newRow("missing colon") << QStringLiteral(R"({"A"[]})");
        QTest::newRow("missing comma") << QStringLiteral(R"({"A":[] "B":[]})");
        QTest::newRow("unclosed") << QStringLiteral(R"({"A":[{"t":"x"}])");
        QTest::newRow("unclosed string") << QStringLiteral("{\"A\":[{\"t\":\"x}]}");
        QTest::newRow("second document") << QStringLiteral(R"({"A":[]}{})");
        QTest::newRow("single quotes") << QStringLiteral("{'A':[]}");
        QTest::newRow("non-JSON space") << QStringLiteral(u"{\u00a0\"A\":[]}");
        QTest::newRow("number value") << QStringLiteral(R"({"A":[{"t":1.5e3}]})");
        QTest::newRow("deep nesting") << QString(QString(500, u'[') + QString(500, u']'));
        QTest::newRow("nested entry object") << QStringLiteral(R"({"A":[{"t":{"u":"v"}}]})");
    }

    void readsWhatAJsonParserReads()
    {
        QFETCH(QString, text);
        using Json = nlohmann::ordered_json;
        // With exceptions off, a parse error gives a discarded value, which is not an object, so
        // expected stays empty and the text counts as unreadable.
        const Json parsed = Json::parse(text.toStdString(), nullptr, false);
        std::optional<QList<VaultCategory>> expected;
        if (parsed.is_object()) {
            expected.emplace();
            for (const auto& [name, entries] : parsed.items()) {
                if (!entries.is_array()) {
                    expected.reset();
                    break;
                }
                VaultCategory category{QString::fromStdString(name), {}};
                for (const Json& element : entries) {
                    const std::optional<VaultEntry> entry = VaultEntry::fromJson(element);
                    // Stops at the first element fromJson refuses.
                    if (!entry)
                        break;
                    category.entries.append(*entry);
                }
                // For "B":[1], fromJson refuses 1, leaving 0 entries against 1 element, so the
                // document is unreadable.
                if (category.entries.size() != qsizetype(entries.size())) {
                    expected.reset();
                    break;
                }
                expected->append(category);
            }
        }

        const VaultDocument document = VaultDocument::fromText(text);
        QCOMPARE(document.isUnreadable(), !expected.has_value());
        if (expected)
            QCOMPARE(document.categories(), *expected);
    }

    // Categories and an entry's members keep the text's order, not name order, and the unknown
    // member zz is kept.
    void readsCategoriesAndEntriesInStoredOrder()
    {
        PlatformFixture platform;
        const VaultDocument document = storedAndLoaded(
            platform,
            QStringLiteral(R"({"Work":[{"title":"b","password":"","zz":"kept"},{"password":"x","title":"a"}],)"
                           R"("Empty":[],"Email":[{"title":"é"}]})"));

        QCOMPARE(document.state(), VaultDocument::State::Readable);
        QCOMPARE(document.categories().size(), 3);
        QCOMPARE(document.categories().at(0).name, QStringLiteral("Work"));
        QCOMPARE(document.categories().at(1).name, QStringLiteral("Empty"));
        QCOMPARE(document.categories().at(2).name, QStringLiteral("Email"));
        const VaultEntry& second = document.categories().at(0).entries.at(1);
        QCOMPARE(second.members().at(0).first, QStringLiteral("password"));
        QCOMPARE(second.title(), QStringLiteral("a"));
        QCOMPARE(document.categories().at(0).entries.at(0).value(u"zz"), QStringLiteral("kept"));
        QCOMPARE(document.categories().at(2).entries.at(0).title(), QStringLiteral(u"é"));
    }

    // A repeated category keeps its first place, before B, but holds the later A's entries. The
    // repeated title inside becomes one member with the last value, 3.
    void aRepeatedNameKeepsItsFirstPlaceWithItsLastValue()
    {
        PlatformFixture platform;
        const VaultDocument document = storedAndLoaded(
            platform, QStringLiteral(R"({"A":[{"title":"1"}],"B":[],"A":[{"title":"2","title":"3"}]})"));

        QCOMPARE(document.categories().size(), 2);
        QCOMPARE(document.categories().at(0).name, QStringLiteral("A"));
        QCOMPARE(document.categories().at(0).entries.size(), 1);
        QCOMPARE(document.categories().at(0).entries.at(0).members().size(), 1);
        QCOMPARE(document.categories().at(0).entries.at(0).title(), QStringLiteral("3"));
    }

    // Compact texts in chosen orders must come back unchanged after load and save: nothing
    // reordered, spaced or escaped differently.
    void writesCompactTextInOrderByteForByte_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty object") << QStringLiteral("{}");
        QTest::newRow("order kept, empty category in its place")
            << QStringLiteral(R"({"Zeta":[{"updatedTime":"2024-01-01T00:00:00.000","title":"b","password":""}],)"
                              R"("Empty":[],"Alpha":[{"title":"a","custom":"x"}]})");
        QTest::newRow("non-ASCII as itself") << QStringLiteral(u"{\"Café 密码\":[{\"title\":\"🔑 ключ\"}]}");
        QTest::newRow("escapes") << QStringLiteral("{\"A\":[{\"title\":\"q\\\"b\\\\s/\\n\\t\\u0001\"}]}");
    }

    void writesCompactTextInOrderByteForByte()
    {
        QFETCH(QString, text);
        PlatformFixture platform;
        VaultDocument document = storedAndLoaded(platform, text);
        QCOMPARE(document.state(), VaultDocument::State::Readable);

        QVERIFY(document.save());
        QCOMPARE(stored(platform), text);
    }

    // Names and values hold every ASCII character plus non-ASCII, U+2028, a no-break space and the
    // top code point. toText must equal the library's compact dump with ensure_ascii off, and must
    // read back to the same categories.
    void writesEveryCharacterAsTheJsonLibraryDoes()
    {
        QString awkward;
        for (char16_t character = 0; character < 0x80; ++character)
            awkward.append(QChar(character));
        awkward += QStringLiteral(u"é 密码 \u2028 \u00a0 🔑 \U0010FFFF");
        VaultDocument document;
        document.categories().append(
            VaultCategory{awkward, {VaultEntry{{awkward, awkward}, {QStringLiteral("k"), QString()}}}});

        nlohmann::ordered_json expected;
        expected[awkward.toStdString()] =
            nlohmann::ordered_json::array({{{awkward.toStdString(), awkward.toStdString()}, {"k", ""}}});
        QCOMPARE(document.toText(), QString::fromStdString(expected.dump(-1, ' ', false)));
        QCOMPARE(VaultDocument::fromText(document.toText()).categories(), document.categories());
    }

    // An entry keeps a lone surrogate as it was given; in UTF-8 it becomes U+FFFD, three bytes where
    // it was one unit, and the text made for the store must be the UTF-16 text in UTF-8 all the same.
    void writesUtf8AsTheTextInUtf8_data()
    {
        // The same few surrogates, used alone, reversed or beside pairs, each give U+FFFD in
        // UTF-8.
        const QString high(QChar(0xD83D));
        const QString low(QChar(0xDE00));
        const QString many(300, QChar(0xD800));
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("description");
        QTest::newRow("lone high at the start of a title") << u"Work"_s << high + u"git"_s << u"c2Vj"_s << u""_s;
        QTest::newRow("lone low at the end of a password") << u"Work"_s << u"git"_s << u"c2Vj"_s + low << u""_s;
        QTest::newRow("reversed pair in a description")
            << u"Work"_s << u"git"_s << u""_s << u"a"_s + low + high + u"b"_s;
        QTest::newRow("lone high at the end of a category name") << u"Work"_s + high << u"git"_s << u""_s << u""_s;
        QTest::newRow("lone low at the start of a category name") << low + u"Work"_s << u""_s << u""_s << u""_s;
        // The middle high and low form a pair; the outer two stay lone.
        QTest::newRow("paired beside lone") << u"Work"_s << high + high + low + low << u""_s << u""_s;
        QTest::newRow("nothing but lone surrogates") << many << many << many << many;
        QTest::newRow("a long title of lone surrogates") << u"W"_s << many << u""_s << u""_s;
        QTest::newRow("a long description of reversed pairs") << u"W"_s << u""_s << u""_s << (low + high).repeated(200);
        // Texts UTF-8 carries go in as their bytes unless they hold something to escape.
        QTest::newRow("plain texts beyond ASCII") << u"Café"_s << u"\ufeff🔑 ключ"_s << u"c2Vj"_s << u"密码 \u2028"_s;
        QTest::newRow("texts to escape beside plain ones")
            << u"A\"B"_s << u"q\"b\\s"_s << u"plain"_s << u"line\nbreak\u0001"_s;
        // 26 characters repeated 4000 times: a title of 104,000 characters.
        QTest::newRow("a long plain title")
            << u"W"_s << u"a title as long as a file "_s.repeated(4000) << u""_s << u"é"_s;
    }

    // The expected bytes are Qt's UTF-8 encoding of toText, so 300 lone surrogates become 900
    // bytes. The following entry, titled after, puts the bytes past the odd text in the comparison
    // too.
    void writesUtf8AsTheTextInUtf8()
    {
        QFETCH(QString, category);
        QFETCH(QString, title);
        QFETCH(QString, password);
        QFETCH(QString, description);
        VaultDocument document;
        document.categories().append(VaultCategory{category,
                                                   {VaultEntry{{VaultEntry::kTitle, title},
                                                               {VaultEntry::kPassword, password},
                                                               {VaultEntry::kDescription, description}},
                                                    VaultEntry{{VaultEntry::kTitle, QStringLiteral("after")}}}});

        QStringEncoder encoder(QStringEncoder::Utf8);
        const QByteArray expected = encoder.encode(document.toText());
        QCOMPARE(document.toUtf8Text(), expected);
    }

    // A changed title keeps its first place, and the new totpId goes last. remove returns true
    // once and false when the member is already gone.
    void aChangedMemberKeepsItsPlaceAndANewOneIsAppended()
    {
        PlatformFixture platform;
        VaultDocument document =
            storedAndLoaded(platform, QStringLiteral(R"({"A":[{"title":"a","password":"p","updatedTime":"t"}]})"));
        VaultEntry& entry = document.categories()[0].entries[0];
        entry.setValue(QStringLiteral("title"), QStringLiteral("renamed"));
        entry.setValue(QStringLiteral("totpId"), QStringLiteral("id-1"));
        QVERIFY(entry.remove(u"password"));
        QVERIFY(!entry.remove(u"password"));

        QVERIFY(document.save());
        QCOMPARE(stored(platform), QStringLiteral(R"({"A":[{"title":"renamed","updatedTime":"t","totpId":"id-1"}]})"));
    }

    // Of six totp members, totpSecret, totpAlgorithm, totpDigits and totpPeriod go, while totpId
    // and totpIssuer stay.
    void removeInlineTotpFieldsDropsExactlyTheFourOlderMembers()
    {
        VaultEntry entry{{QStringLiteral("title"), QStringLiteral("a")},
                         {QStringLiteral("totpSecret"), QStringLiteral("s")},
                         {QStringLiteral("totpAlgorithm"), QStringLiteral("SHA1")},
                         {QStringLiteral("totpId"), QStringLiteral("id")},
                         {QStringLiteral("totpDigits"), QStringLiteral("6")},
                         {QStringLiteral("totpPeriod"), QStringLiteral("30")},
                         {QStringLiteral("totpIssuer"), QStringLiteral("kept")}};
        entry.removeInlineTotpFields();
        const VaultEntry expected{{QStringLiteral("title"), QStringLiteral("a")},
                                  {QStringLiteral("totpId"), QStringLiteral("id")},
                                  {QStringLiteral("totpIssuer"), QStringLiteral("kept")}};
        QCOMPARE(entry, expected);
    }

    // The search is case-sensitive and finds the first match, -1 if none. An entry with no title
    // counts as an empty title, so "" finds entry 0 before entry 3.
    void indexOfTitleFindsTheFirstMatchAndAMissingTitleIsEmpty()
    {
        const VaultCategory category{QStringLiteral("A"),
                                     {VaultEntry{{QStringLiteral("password"), QString()}},
                                      VaultEntry{{QStringLiteral("title"), QStringLiteral("x")}},
                                      VaultEntry{{QStringLiteral("title"), QStringLiteral("x")}},
                                      VaultEntry{{QStringLiteral("title"), QString()}}}};
        QCOMPARE(category.indexOfTitle(u"x"), 1);
        QCOMPARE(category.indexOfTitle(u""), 0);
        QCOMPARE(category.indexOfTitle(u"X"), -1);
    }

    // A failing write throws PlatformError rather than returning false, and the stored text stays
    // as loaded.
    void aFailingStoreWriteLeavesThePreviousText()
    {
        PlatformFixture platform;
        VaultDocument document = storedAndLoaded(platform, QStringLiteral(R"({"A":[]})"));
        document.categories().append(VaultCategory{QStringLiteral("B"), {}});
        platform.keyValueStore().setFailingWrites(true);
        QVERIFY_THROWS_EXCEPTION(PlatformError, static_cast<void>(document.save()));
        QCOMPARE(stored(platform), QStringLiteral(R"({"A":[]})"));
    }

    // loadJsonObject skips the shape test: a number title survives and order is kept. Absent or
    // empty text gives {}, and anything not an object gives nothing.
    void storedJsonObjectIsTakenAsStored_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("absent") << false << QString() << QStringLiteral("{}");
        QTest::newRow("empty text") << true << QString() << QStringLiteral("{}");
        QTest::newRow("object with a number member") << true << QStringLiteral(R"({"B":[{"title":5}],"A":[]})")
                                                     << QStringLiteral(R"({"B":[{"title":5}],"A":[]})");
        QTest::newRow("array") << true << QStringLiteral("[]") << QStringLiteral("<none>");
        QTest::newRow("not JSON") << true << QStringLiteral("{") << QStringLiteral("<none>");
    }

    void storedJsonObjectIsTakenAsStored()
    {
        QFETCH(bool, present);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        PlatformFixture platform;
        if (present)
            platform.keyValueStore().setString(kKey, text);

        const auto object = VaultDocument::loadJsonObject();
        QCOMPARE(object ? QString::fromStdString(object->dump()) : QStringLiteral("<none>"), expected);
    }

    // A boolean under the key, not a string, also gives no object.
    void aValueStoredAsAnotherTypeIsNoObjectToSendOn()
    {
        PlatformFixture platform;
        platform.keyValueStore().setBool(kKey, true);

        QVERIFY(!VaultDocument::loadJsonObject());
    }

    // The text is in local time with exactly three millisecond digits, so 42 ms shows as .042 and
    // whole seconds end in .000.
    void timestampTextIsLocalTimeWithMilliseconds()
    {
        PlatformFixture platform;
        platform.clock().setNow(QDateTime(QDate(2024, 2, 9), QTime(7, 5, 3, 42)));
        QCOMPARE(TimestampText::now(), QStringLiteral("2024-02-09T07:05:03.042"));
        platform.clock().setNow(QDateTime(QDate(2024, 2, 9), QTime(7, 5, 3)));
        QCOMPARE(TimestampText::now(), QStringLiteral("2024-02-09T07:05:03.000"));
    }

    // Text with no zone reads as local time, and Z or an offset reads as UTC. Digits past six are
    // dropped, not rounded, so .0001239 gives 123.
    void timestampsParse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("microseconds");
        const qint64 localNoon = QDateTime(QDate(2024, 1, 2), QTime(12, 0)).toMSecsSinceEpoch() * 1000;
        const qint64 utcNoon = QDateTime(QDate(2024, 1, 2), QTime(12, 0), QTimeZone::utc()).toMSecsSinceEpoch() * 1000;
        QTest::newRow("milliseconds") << QStringLiteral("2024-01-02T12:00:00.000") << localNoon;
        QTest::newRow("microseconds") << QStringLiteral("2024-01-02T12:00:00.000123") << localNoon + 123;
        QTest::newRow("digits past microseconds dropped")
            << QStringLiteral("2024-01-02T12:00:00.0001239") << localNoon + 123;
        QTest::newRow("no fraction") << QStringLiteral("2024-01-02T12:00:00") << localNoon;
        QTest::newRow("no seconds, space") << QStringLiteral("2024-01-02 12:00") << localNoon;
        // A date alone is local midnight, 12 hours of microseconds before local noon.
        QTest::newRow("date only") << QStringLiteral("2024-01-02") << localNoon - 12LL * 3600 * 1000000;
        QTest::newRow("UTC") << QStringLiteral("2024-01-02T12:00:00Z") << utcNoon;
        // 14:30 at +02:30 and 11:00 at -0100 are both noon UTC, so an offset may have a colon or
        // not.
        QTest::newRow("offset") << QStringLiteral("2024-01-02T14:30:00+02:30") << utcNoon;
        QTest::newRow("negative offset") << QStringLiteral("2024-01-02T11:00:00-0100") << utcNoon;
        QTest::newRow("empty") << QString() << qint64(-1);
        QTest::newRow("words") << QStringLiteral("yesterday") << qint64(-1);
        QTest::newRow("no such day") << QStringLiteral("2024-02-30T00:00:00") << qint64(-1);
        QTest::newRow("no such hour") << QStringLiteral("2024-01-02T25:00:00") << qint64(-1);
    }

    void timestampsParse()
    {
        QFETCH(QString, text);
        QFETCH(qint64, microseconds);
        const std::optional<qint64> parsed = TimestampText::toMicroseconds(text);
        // value_or(-1) folds no result into -1, so one column covers both valid and invalid rows.
        QCOMPARE(parsed.value_or(-1), microseconds);
    }
};

} // namespace test_vault_document

QUILLBOX_TEST_GUILESS_MAIN(test_vault_document::TestVaultDocument)
#include "test_vault_document.moc"
