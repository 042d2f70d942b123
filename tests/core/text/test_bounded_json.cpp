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

        const auto nested = [](int levels, const QByteArray& inner = {}) {
            return QByteArray(levels, '[') + inner + QByteArray(levels, ']');
        };
        QTest::newRow("256 levels") << nested(256) << true;
        QTest::newRow("257 levels") << nested(257) << false;
        QTest::newRow("257 levels of objects and arrays") << "{\"a\":" + nested(255, "{}") + "}" << false;
        QTest::newRow("brackets inside a string do not count") << "[\"" + QByteArray(1000, '[') + "\"]" << true;
        QTest::newRow("an escaped quotation mark does not end the string")
            << "[\"\\\"" + QByteArray(1000, '{') + "\"]" << true;
        QTest::newRow("an escaped backslash ends before the quotation mark")
            << "[\"\\\\\"," + nested(256) + "]" << false;
        QTest::newRow("NUL after the document") << QByteArray("{\"a\":1}\0garbage", 15) << false;
        QTest::newRow("NUL between members") << QByteArray("{\"app\":{}\0,\"data\":{}}", 22) << false;
        QTest::newRow("NUL inside a string") << QByteArray("[\"a\0b\"]", 7) << false;
        QTest::newRow("closing bracket first") << QByteArray("]" + nested(256) + "[") << false;
        QTest::newRow("not JSON within bounds") << QByteArray("{oops") << false;
        QTest::newRow("a broken member after good ones") << QByteArray(R"({"app":{},"x":tru})") << false;
        QTest::newRow("a lone surrogate escape") << QByteArray(R"(["\ud800"])") << false;
    }

    void boundsAreCheckedBeforeParsing()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, parses);

        QCOMPARE(!BoundedJson::parse(QByteArrayView(text)).is_discarded(), parses);
        const QString utf16 = QString::fromUtf8(text);
        QCOMPARE(!BoundedJson::parse(QStringView(utf16)).is_discarded(), parses);
        // The check that builds nothing takes exactly what the reading takes.
        QCOMPARE(BoundedJson::isJson(utf16), parses);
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
        QTest::newRow("lone surrogate replaced as in UTF-8")
            << u"[\""_s + lone + u"A\"]"_s << "[\"" + lone.toUtf8() + "A\"]";
    }

    void textIsReadAsItsUtf8()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, document);
        QVERIFY(BoundedJson::isJson(text));

        const nlohmann::ordered_json parsed = BoundedJson::parse(QStringView(text));
        QCOMPARE(QByteArray::fromStdString(parsed.dump()), document);
    }

    // A text of nothing but opening brackets, as a hostile import file is: refused at the first
    // bracket past the bound, so its length costs nothing.
    void aTextOfOnlyOpeningBracketsIsRefused()
    {
        const QByteArray deep(16 * 1024 * 1024, '[');
        QVERIFY(!BoundedJson::isWithinBounds(QByteArrayView(deep)));
        QVERIFY(BoundedJson::parse(QByteArrayView(deep)).is_discarded());
    }

    void aCallbackDropsWhatIsNotNeeded()
    {
        using Json = nlohmann::json;
        const Json kept = BoundedJson::parse<Json>(
            QByteArrayView("{\"a\":[1,2],\"b\":3}"), [](int depth, Json::parse_event_t event, Json& parsed) {
                return depth != 1 || event != Json::parse_event_t::key || parsed == "b";
            });
        QCOMPARE(kept.dump(), std::string("{\"b\":3}"));
    }
};

} // namespace test_bounded_json

QUILLBOX_TEST_GUILESS_MAIN(test_bounded_json::TestBoundedJson)
#include "test_bounded_json.moc"
