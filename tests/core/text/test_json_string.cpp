#include "core/text/json_string.h"

#include <QtTest>
#include <nlohmann/json.hpp>

// The strings are scanned several characters at a time, so a character to escape is tried at
// every place of a block and across block edges.
class TestJsonString : public QObject
{
    Q_OBJECT

private slots:
    void writesAndReadsEveryPlaceOfAnEscape_data()
    {
        QTest::addColumn<QChar>("character");
        QTest::newRow("quotation mark") << QChar(u'"');
        QTest::newRow("backslash") << QChar(u'\\');
        QTest::newRow("line break") << QChar(u'\n');
        QTest::newRow("control without a short escape") << QChar(u'\x01');
        QTest::newRow("last control") << QChar(u'\x1f');
        QTest::newRow("space, kept") << QChar(u' ');
        QTest::newRow("high code unit, kept") << QChar(u'\uffe0');
        QTest::newRow("code unit with the low bits of a quotation mark, kept") << QChar(u'\u0122');
    }

    void writesAndReadsEveryPlaceOfAnEscape()
    {
        QFETCH(QChar, character);
        for (int length = 1; length <= 20; ++length) {
            for (int place = 0; place < length; ++place) {
                QString value(length, u'a');
                value[place] = character;
                const std::string expected = nlohmann::ordered_json(value.toStdString()).dump();

                QString written = QStringLiteral("x");
                JsonString::append(written, value);
                QCOMPARE(written.sliced(1).toStdString(), expected);

                qsizetype position = 1;
                QCOMPARE(JsonString::read(written, position), std::optional<QString>(value));
                QCOMPARE(position, written.size());
            }
        }
    }

    void refusesAStringWithoutItsClosingQuotationMark()
    {
        for (int length = 0; length <= 17; ++length) {
            const QString text = u'"' + QString(length, u'a');
            qsizetype position = 0;
            QVERIFY(!JsonString::read(text, position));
        }
    }
};

QTEST_GUILESS_MAIN(TestJsonString)
#include "test_json_string.moc"
