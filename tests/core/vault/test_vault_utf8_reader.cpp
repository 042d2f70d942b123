/*
 * Checks that VaultUtf8Reader::read, given raw bytes, gives exactly what VaultTextReader gives for
 * the same bytes turned into a QString by QString::fromUtf8. A row passes when both refuse, or
 * when both accept with equal categories. Rows marked "refused:" are checked only for that
 * agreement, not for a refusal in itself.
 */
#include "core/vault/vault_text_reader.h"
#include "core/vault/vault_utf8_reader.h"
#include "test_program.h"

#include <QtTest>

namespace test_vault_utf8_reader {

using namespace Qt::Literals::StringLiterals;

// The UTF-8 reader reads back what the store keeps; it must read every text exactly as the reader
// of the UTF-16 text does, and refuse the same ones.
class TestVaultUtf8Reader : public QObject
{
    Q_OBJECT

private slots:
    void readsAsTheTextReaderDoes_data()
    {
        // The _ba literals keep embedded NUL bytes, so rows with \0 hand those bytes to both
        // readers.
        QTest::addColumn<QByteArray>("utf8");
        QTest::newRow("empty vault") << "{}"_ba;
        QTest::newRow("categories and entries")
            << R"({"Work":[{"title":"git","password":"c2VjcmV0"},{}],"Mail":[]})"_ba;
        // A repeated name tests how duplicates merge: the first position is kept with the later
        // content, and both readers must merge the same way.
        QTest::newRow("a category named twice keeps its first place and last entries")
            << R"({"A":[{"title":"old"}],"B":[],"A":[{"title":"new"}]})"_ba;
        QTest::newRow("a member named twice keeps its first place and last value")
            << R"({"A":[{"title":"x","note":"1","title":"y"}]})"_ba;
        QTest::newRow("escapes, non-ASCII and a leading byte-order mark in a value")
            << "{\"\\u00e9t\\u00e9\":[{\"title\":\"\\\"a\\\"\\\\b\\n\\u0001\","
               "\"d\":\"\\uFEFFsch\\u00f6n \\ud83d\\ude00\"}]}"_ba;
        QTest::newRow("characters beyond ASCII as themselves")
            << "{\"Caf\xC3\xA9\":[{\"title\":\"\xF0\x9F\x94\x91\",\"d\":\"\xEF\xBB\xBF\xEF\xBF\xBF\"}]}"_ba;
        QTest::newRow("unknown members travel") << R"({"A":[{"totpSecret":"S","x-y":""}]})"_ba;
        QTest::newRow("whitespace") << R"( { "A" : [ { "title" : "t" } ] } )"_ba;
        // One, two and three leading byte-order marks, and one after a space, test how many marks
        // the readers allow and where.
        QTest::newRow("one byte-order mark") << "\xEF\xBB\xBF{}"_ba;
        QTest::newRow("two byte-order marks") << "\xEF\xBB\xBF\xEF\xBB\xBF{\"A\":[]}"_ba;
        QTest::newRow("refused: three byte-order marks") << "\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBF{}"_ba;
        QTest::newRow("refused: a byte-order mark after space") << " \xEF\xBB\xBF{}"_ba;
        // QString::fromUtf8 turns ill-formed bytes into replacement characters. For these rows,
        // whatever the text reader makes of that text, the UTF-8 reader must match it when it
        // meets the bytes themselves.
        QTest::newRow("not UTF-8 in a category name") << "{\"\x80\":[]}"_ba;
        QTest::newRow("not UTF-8 in a member name") << "{\"A\":[{\"ti\xFFtle\":\"x\"}]}"_ba;
        QTest::newRow("an overlong form in a value") << "{\"A\":[{\"title\":\"\xC0\xAF\"}]}"_ba;
        QTest::newRow("an encoded surrogate in a value") << "{\"A\":[{\"title\":\"\xED\xA0\x80\"}]}"_ba;
        QTest::newRow("past the last code point in a value") << "{\"A\":[{\"title\":\"\xF4\x90\x80\x80\"}]}"_ba;
        QTest::newRow("a sequence cut short before the quotation mark") << "{\"A\":[{\"title\":\"\xE2\x82\"}]}"_ba;
        QTest::newRow("refused: a byte-order mark cut short") << "\xEF\xBB{}"_ba;
        QTest::newRow("not UTF-8 after a byte-order mark") << "\xEF\xBB\xBF{\"\xFE\":[]}"_ba;
        QTest::newRow("refused: not UTF-8 outside a string") << "{\"A\":[]\x80}"_ba;
        // A NUL after the object must be treated alike whether or not text or ill-formed bytes
        // follow it.
        QTest::newRow("refused: a NUL after the object") << "{}\0"_ba;
        QTest::newRow("refused: a NUL and text after the object") << "{\"A\":[]} \0x"_ba;
        QTest::newRow("refused: a NUL in a name") << "{\"A\0\":[]}"_ba;
        QTest::newRow("refused: a NUL and text not UTF-8") << "{}\0\x80"_ba;
        QTest::newRow("refused: nothing") << ""_ba;
        QTest::newRow("refused: an array") << "[]"_ba;
        QTest::newRow("refused: a category that is not an array") << R"({"A":{}})"_ba;
        QTest::newRow("refused: an entry that is not an object") << R"({"A":["x"]})"_ba;
        QTest::newRow("refused: a number") << R"({"A":[{"title":1}]})"_ba;
        QTest::newRow("refused: a nested object") << R"({"A":[{"title":{}}]})"_ba;
        QTest::newRow("refused: a nested array") << R"({"A":[[]]})"_ba;
        QTest::newRow("refused: not JSON") << R"({"A":[{"title":"x"})"_ba;
        QTest::newRow("refused: text after the object") << R"({"A":[]}x)"_ba;
    }

    // The UTF-16 text is the store's bytes as the store hands them out.
    void readsAsTheTextReaderDoes()
    {
        QFETCH(QByteArray, utf8);
        // The text reader's result is the reference, so no row states its expected categories
        // itself.
        const std::optional<QList<VaultCategory>> expected = VaultTextReader(QString::fromUtf8(utf8)).read();

        const std::optional<QList<VaultCategory>> read = VaultUtf8Reader::read(utf8);

        // Comparing has_value first keeps the dereferences below from reaching an empty optional,
        // because *expected is read only when both hold a value.
        QCOMPARE(read.has_value(), expected.has_value());
        if (read)
            QCOMPARE(*read, *expected);
    }
};

} // namespace test_vault_utf8_reader

QUILLBOX_TEST_GUILESS_MAIN(test_vault_utf8_reader::TestVaultUtf8Reader)
#include "test_vault_utf8_reader.moc"
