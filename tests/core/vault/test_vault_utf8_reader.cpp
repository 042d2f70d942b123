#include "core/vault/vault_document.h"
#include "core/vault/vault_utf8_reader.h"

#include <QtTest>

// The UTF-8 reader reads back what the store keeps; it must read every text exactly as the reader
// of the UTF-16 text does, and refuse the same ones.
class TestVaultUtf8Reader : public QObject
{
    Q_OBJECT

private slots:
    void readsAsTheTextReaderDoes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty vault") << QStringLiteral("{}");
        QTest::newRow("categories and entries")
            << QStringLiteral(R"({"Work":[{"title":"git","password":"c2VjcmV0"},{}],"Mail":[]})");
        QTest::newRow("a category named twice keeps its first place and last entries")
            << QStringLiteral(R"({"A":[{"title":"old"}],"B":[],"A":[{"title":"new"}]})");
        QTest::newRow("a member named twice keeps its first place and last value")
            << QStringLiteral(R"({"A":[{"title":"x","note":"1","title":"y"}]})");
        QTest::newRow("escapes, non-ASCII and a leading byte-order mark in a value")
            << QStringLiteral("{\"\\u00e9t\\u00e9\":[{\"title\":\"\\\"a\\\"\\\\b\\n\\u0001\","
                              "\"d\":\"\\uFEFFsch\\u00f6n \\ud83d\\ude00\"}]}");
        QTest::newRow("unknown members travel") << QStringLiteral(R"({"A":[{"totpSecret":"S","x-y":""}]})");
        QTest::newRow("whitespace") << QStringLiteral(" { \"A\" : [ { \"title\" : \"t\" } ] } ");
        QTest::newRow("refused: an array") << QStringLiteral("[]");
        QTest::newRow("refused: a category that is not an array") << QStringLiteral(R"({"A":{}})");
        QTest::newRow("refused: an entry that is not an object") << QStringLiteral(R"({"A":["x"]})");
        QTest::newRow("refused: a number") << QStringLiteral(R"({"A":[{"title":1}]})");
        QTest::newRow("refused: a nested object") << QStringLiteral(R"({"A":[{"title":{}}]})");
        QTest::newRow("refused: a nested array") << QStringLiteral(R"({"A":[[]]})");
        QTest::newRow("refused: not JSON") << QStringLiteral(R"({"A":[{"title":"x"})");
        QTest::newRow("refused: text after the object") << QStringLiteral(R"({"A":[]}x)");
    }

    void readsAsTheTextReaderDoes()
    {
        QFETCH(QString, text);
        const VaultDocument expected = VaultDocument::fromText(text);

        const std::optional<QList<VaultCategory>> read = VaultUtf8Reader::read(text.toUtf8());

        QCOMPARE(read.has_value(), !expected.isUnreadable());
        if (read)
            QCOMPARE(*read, expected.categories());
    }
};

QTEST_GUILESS_MAIN(TestVaultUtf8Reader)
#include "test_vault_utf8_reader.moc"
