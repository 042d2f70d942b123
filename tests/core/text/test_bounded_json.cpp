/*
 * Checks BoundedJson: texts nested past 256 levels or holding NUL are refused before parsing.
 * UTF-8 bytes, UTF-16 text and the allocation-free isJson must all give the same verdict. isJson
 * is held to nlohmann::json::accept at each corner of the grammar, and UTF-16 input must parse to
 * the document its UTF-8 copy would. A huge text of opening brackets is refused cheaply, and a
 * parse callback can drop members.
 */
#include "core/text/bounded_json.h"
#include "test_program.h"

#include <QTest>

namespace test_bounded_json {

using namespace Qt::StringLiterals;

class TestBoundedJson : public QObject
{
    Q_OBJECT

private slots:
    void boundsAreCheckedBeforeParsing_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("parses");

        // nested(2, "x") gives "[[x]]".
        const auto nested = [](int levels, const QByteArray& inner = {}) {
            return QByteArray(levels, '[') + inner + QByteArray(levels, ']');
        };
        QTest::newRow("256 levels") << nested(256) << true;
        QTest::newRow("257 levels") << nested(257) << false;
        // One object, 255 arrays and an inner object make 257 levels, so objects and arrays count
        // alike.
        QTest::newRow("257 levels of objects and arrays") << "{\"a\":" + nested(255, "{}") + "}" << false;
        QTest::newRow("brackets inside a string do not count") << "[\"" + QByteArray(1000, '[') + "\"]" << true;
        // The \" stays inside the string, so the braces after it are string text and not levels.
        QTest::newRow("an escaped quotation mark does not end the string")
            << "[\"\\\"" + QByteArray(1000, '{') + "\"]" << true;
        // "\\\\" is one escaped backslash, so the next quote ends the string; the 256 arrays then
        // sit inside the outer one, 257 in all.
        QTest::newRow("an escaped backslash ends before the quotation mark")
            << "[\"\\\\\"," + nested(256) + "]" << false;
        // The explicit length keeps the NUL and the bytes after it; a NUL-terminated reading would
        // see only a valid object.
        QTest::newRow("NUL after the document") << QByteArray("{\"a\":1}\0garbage", 15) << false;
        QTest::newRow("NUL between members") << QByteArray("{\"app\":{}\0,\"data\":{}}", 22) << false;
        QTest::newRow("NUL inside a string") << QByteArray("[\"a\0b\"]", 7) << false;
        // A closing bracket before any opening one is refused even though the count of brackets
        // balances.
        QTest::newRow("closing bracket first") << QByteArray("]" + nested(256) + "[") << false;
        QTest::newRow("not JSON within bounds") << QByteArray("{oops") << false;
        QTest::newRow("a broken member after good ones") << QByteArray(R"({"app":{},"x":tru})") << false;
        QTest::newRow("a lone surrogate escape") << QByteArray(R"(["\ud800"])") << false;
    }

    void boundsAreCheckedBeforeParsing()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, parses);

        // The byte view, the UTF-16 view and isJson must agree on every row.
        QCOMPARE(!BoundedJson::parse(QByteArrayView(text)).is_discarded(), parses);
        const QString utf16 = QString::fromUtf8(text);
        QCOMPARE(!BoundedJson::parse(QStringView(utf16)).is_discarded(), parses);
        // The check that builds nothing takes exactly what the reading takes.
        QCOMPARE(BoundedJson::isJson(utf16), parses);
    }

    // The check that holds nothing of the text takes exactly what the JSON library's own check takes,
    // at each turn of the grammar where a hand-written reader could part from it.
    void isJsonTakesWhatTheLibraryTakes_data()
    {
        QTest::addColumn<QString>("text");
        // Row names are percent-encoded, except for the listed punctuation, so control characters
        // and lone surrogates can appear in a name.
        const auto add = [](const QStringList& texts) {
            for (const QString& text : texts)
                QTest::newRow(text.toUtf8().toPercentEncoding(" {}[]\":,\\.+-").constData()) << text;
        };
        // A lone high surrogate, which has no UTF-8 form and is replaced when converted.
        const QString lone(QChar(0xD800));
        // A 1 followed by 400 zeros, larger than any integer type holds.
        const QString pastEveryInteger = u"1"_s + QString(400, u'0');
        const QString loneSurrogateInAString = u"\"a"_s + lone + u"b\""_s;
        const QString loneSurrogateFirst = lone + u"[]"_s;
        add({u""_s, u"  "_s, u"\uFEFF{}"_s, u" \uFEFF{}"_s, u"\uFEFF\uFEFF[]"_s, u"{} "_s, u"\t\r\n[ ]\n"_s,
             u"{}{}"_s});
        add({u"[1,]"_s, u"[,1]"_s, u"[1 2]"_s, u"[1,,2]"_s, u"{\"a\"}"_s, u"{\"a\":}"_s, u"{\"a\":1,}"_s, u"{,}"_s,
             u"{1:2}"_s, u"{\"a\":1 \"b\":2}"_s, u"{\"a\" : [ {\"b\" : null} ] }"_s, u"[}"_s, u"{]"_s, u"[[]"_s,
             u"[]]"_s, loneSurrogateFirst});
        add({u"0"_s, u"-0"_s, u"01"_s, u"-"_s, u"+1"_s, u".5"_s, u"1."_s, u"1.5"_s, u"1e"_s, u"1e+"_s, u"1E-7"_s,
             u"2e+10"_s, u"-12.5e3"_s, u"1 2"_s, u"NaN"_s, u"18446744073709551616"_s, pastEveryInteger});
        // A double takes no number past its largest.
        add({u"1e308"_s, u"2e308"_s, u"-2e308"_s, u"1e309"_s, u"10e307"_s, u"0.1e310"_s, u"0.000001e313"_s,
             u"1.7976931348623157e308"_s, u"1.7976931348623159e308"_s, u"1e-5555"_s, u"0e99999"_s,
             u"0.00e99999999999999999999"_s, u"21e1111"_s});
        add({u"true"_s, u"tru"_s, u"truex"_s, u"[false,null]"_s, u"nul"_s, u"True"_s});
        add({u"\"\""_s, u"\"a"_s, u"\"\\\""_s, u"\"\\\"\""_s, u"\"\\/\\b\\f\\n\\r\\t\""_s, u"\"\\x\""_s,
             u"\"\\u00e9\""_s, u"\"\\u00E9\""_s, u"\"\\u12\""_s, u"\"\\u12g4\""_s, u"\"\\ud83d\\ude00\""_s,
             u"\"\\ud83d\""_s});
        add({u"\"\\ud83d\\u0041\""_s, u"\"\\ude00\""_s, u"\"\\ud83dx\""_s, u"\"tab\there\""_s,
             u"\"\u007f\u0080\uFFFD\""_s, u"\"\U0001F600\""_s, u"\"\uFFFF\""_s, u"[\"\u00e9\"]"_s, u"\"\\\\\""_s,
             u"\"\\\\\\\""_s, loneSurrogateInAString});
    }

    void isJsonTakesWhatTheLibraryTakes()
    {
        QFETCH(QString, text);
        const QByteArray utf8 = text.toUtf8();
        // The library is given the UTF-8 copy, the same text that isJson reads without one.
        QCOMPARE(BoundedJson::isJson(text), nlohmann::json::accept(utf8.begin(), utf8.end()));
    }

    // UTF-16 text is read without a UTF-8 copy; it must come out as that copy would.
    void textIsReadAsItsUtf8_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("document");

        QTest::newRow("accented name") << u"{\"é\":[1,\"[\"]}"_s << QByteArray("{\"\xc3\xa9\":[1,\"[\"]}");
        QTest::newRow("surrogate pair") << u"[\"\U0001F600\"]"_s << QByteArray("[\"\xf0\x9f\x98\x80\"]");
        QTest::newRow("escaped surrogate pair") << u"[\"\\ud83d\\ude00\"]"_s << QByteArray("[\"\xf0\x9f\x98\x80\"]");
        QTest::newRow("noncharacter U+FFFF") << u"[\"\uFFFF\"]"_s << QByteArray("[\"\xef\xbf\xbf\"]");
        const QString lone(QChar(0xD800));
        // The expected bytes come from Qt's own UTF-8 conversion of the lone surrogate, so the
        // reader must replace it the same way.
        QTest::newRow("lone surrogate replaced as in UTF-8")
            << u"[\""_s + lone + u"A\"]"_s << "[\"" + lone.toUtf8() + "A\"]";
    }

    void textIsReadAsItsUtf8()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, document);
        QVERIFY(BoundedJson::isJson(text));

        const nlohmann::ordered_json parsed = BoundedJson::parse(QStringView(text));
        // dump() writes UTF-8, so the parsed document is compared byte for byte with the expected
        // one.
        QCOMPARE(QByteArray::fromStdString(parsed.dump()), document);
    }

    // A text of nothing but opening brackets, as a hostile import file is: refused at the first
    // bracket past the bound, so its length costs nothing.
    void aTextOfOnlyOpeningBracketsIsRefused()
    {
        // 16 MiB of "[" is refused at the 257th bracket, so its length costs nothing.
        const QByteArray deep(16 * 1024 * 1024, '[');
        QVERIFY(!BoundedJson::isWithinBounds(QByteArrayView(deep)));
        QVERIFY(BoundedJson::parse(QByteArrayView(deep)).is_discarded());
    }

    void aCallbackDropsWhatIsNotNeeded()
    {
        using Json = nlohmann::json;
        const Json kept = BoundedJson::parse<Json>(
            QByteArrayView("{\"a\":[1,2],\"b\":3}"), [](int depth, Json::parse_event_t event, Json& parsed) {
                // A false answer on a key event drops that member; only top-level keys other than
                // "b" are dropped, leaving {"b":3}.
                return depth != 1 || event != Json::parse_event_t::key || parsed == "b";
            });
        QCOMPARE(kept.dump(), std::string("{\"b\":3}"));
    }
};

} // namespace test_bounded_json

QUILLBOX_TEST_GUILESS_MAIN(test_bounded_json::TestBoundedJson)
#include "test_bounded_json.moc"
