/*
 * Tests JsonString's writer and reader against nlohmann::ordered_json, one character at a time.
 * Each value must be written exactly as the library dumps it, whether it comes in as a QString or
 * as UTF-8 bytes. Reading must give what the library's parser gives on well-formed and malformed
 * strings, and must leave the position just past the closing quotation mark. Lone surrogates must
 * come out as U+FFFD, as Qt's UTF-8 encoder writes them. Escapes are tried at every index of
 * strings of 1 to 20 characters, since the code scans several characters at a time.
 */
#include "core/text/json_string.h"
#include "test_program.h"

#include <QStringEncoder>
#include <QTest>
#include <nlohmann/json.hpp>
#include <optional>

namespace test_json_string {

using Json = nlohmann::ordered_json;

namespace {

// The string as the JSON library writes it, the form every other document of the app has.
QString libraryDump(const QString& value)
{
    return QString::fromStdString(Json(value.toStdString()).dump(-1, ' ', false));
}

// Appends onto a fresh empty string, so the result is only the quoted and escaped value.
QString appended(const QString& value)
{
    QString text;
    JsonString::append(text, value);
    return text;
}

} // namespace

// The hand-written JSON string escaper and reader, held against the JSON library character by
// character.
class TestJsonString : public QObject
{
    Q_OBJECT

private slots:
    void writesEveryCharacterAsTheLibraryDoes_data()
    {
        QTest::addColumn<QString>("value");
        for (char16_t character = 0; character < 0x20; ++character)
            QTest::addRow("control U+%04X", unsigned(character)) << QString(QChar(character));
        QTest::newRow("quotation mark") << QStringLiteral("\"");
        QTest::newRow("backslash") << QStringLiteral("\\");
        // The library leaves the solidus unescaped, so the writer must leave it as well.
        QTest::newRow("solidus") << QStringLiteral("/");
        QTest::newRow("delete") << QStringLiteral(u"\u007f");
        QTest::newRow("line separator") << QStringLiteral(u"\u2028");
        QTest::newRow("byte-order mark") << QStringLiteral(u"\ufeff");
        QTest::newRow("non-ASCII") << QStringLiteral(u"é 密码");
        QTest::newRow("surrogate pair") << QStringLiteral(u"🔑");
        QTest::newRow("last code point") << QStringLiteral(u"\U0010FFFF");
        QTest::newRow("empty") << QString();
        // Mixes escapes, a control with no short escape, and a surrogate pair with plain letters,
        // so the writer must switch between copying and escaping several times in one string.
        QTest::newRow("escapes between plain runs") << QStringLiteral(u"a\"b\\c\nd\u0001e🔑\u001ff");
    }

    void writesEveryCharacterAsTheLibraryDoes()
    {
        QFETCH(QString, value);

        // Each row is checked three ways: the QString overload against the dump, the UTF-8
        // overload appended after "x", and a read back from the bracketed text.
        QCOMPARE(appended(value), libraryDump(value));
        const QByteArray utf8 = value.toUtf8();
        QString fromUtf8 = QStringLiteral("x");
        JsonString::append(fromUtf8, QUtf8StringView(utf8));
        // The leading "x" must survive, which shows the UTF-8 overload appends rather than
        // replaces.
        QCOMPARE(fromUtf8, QStringLiteral("x") + libraryDump(value));
        QString text = QStringLiteral("[") + appended(value) + QStringLiteral("]");
        // Position 1 skips "[" so the read starts at the opening quotation mark; for the value a,
        // the text ["a"] has size 5 and the read must stop at index 4, the "]".
        qsizetype position = 1;
        QCOMPARE(JsonString::read(text, position), std::optional<QString>(value));
        QCOMPARE(position, text.size() - 1);
    }

    // Only bytes that are UTF-8 are taken as they are; anything else is read as Qt reads it, with
    // replacement characters.
    void bytesThatAreNotUtf8AreWrittenAsRead_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("sequence cut by the end") << QByteArray("abc\xe2\x80");
        QTest::newRow("continuation byte alone") << QByteArray("a\x80z");
        QTest::newRow("overlong two bytes") << QByteArray("\xc0\xafx");
        QTest::newRow("overlong three bytes") << QByteArray("\xe0\x80\xafx");
        QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80x");
        QTest::newRow("past the last code point") << QByteArray("\xf4\x90\x80\x80x");
        QTest::newRow("lead byte that never leads") << QByteArray("\xf8\x88\x80\x80\x80x");
        // Puts an invalid three-byte sequence after a run of 16 ASCII bytes, so a bad sequence
        // that follows a long plain run is covered too.
        QTest::newRow("after sixteen plain bytes") << (QByteArray(16, 'a') + QByteArray("\xe2\x28\xa1"));
    }

    void bytesThatAreNotUtf8AreWrittenAsRead()
    {
        QFETCH(QByteArray, bytes);
        QString written;
        JsonString::append(written, QUtf8StringView(bytes));
        // The expected text is the bytes decoded by textOf and then written as a QString, so the
        // UTF-8 overload must decode malformed input exactly as textOf does.
        QCOMPARE(written, appended(JsonString::textOf(bytes)));
    }

    void appendsToWhatIsThere()
    {
        QString text = QStringLiteral("{");
        JsonString::append(text, QStringLiteral("a\tb"));
        // The "{" already in the text stays, and the tab inside the value becomes the short escape
        // \t.
        QCOMPARE(text, QStringLiteral("{\"a\\tb\""));
    }

    // UTF-8 cannot carry a surrogate that is not half of a pair. Every document writes U+FFFD in
    // its place, as the UTF-8 encoder does, so that a text stored in two documents (a linked
    // title) reads the same from both; a text with one still reads back as written.
    void aLoneSurrogateIsWrittenAsTheReplacementCharacter_data()
    {
        // Taken in this order, high then low, these two code units form a valid pair; each one
        // alone is a lone surrogate.
        const QString high(QChar(u'\xd83d'));
        const QString low(QChar(u'\xdd11'));
        const QString replacement{QChar(QChar::ReplacementCharacter)};
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("written");
        QTest::newRow("high") << high << replacement;
        QTest::newRow("low") << low << replacement;
        // A low unit before a high one is not a pair, so each is replaced separately.
        QTest::newRow("reversed pair") << low + high << replacement + replacement;
        QTest::newRow("high at the end after a pair")
            << QStringLiteral("a") + high + low + high << QStringLiteral("a") + high + low + replacement;
        const QString plain = QStringLiteral("0123456789abcdef\n");
        // The 17-character plain run holds a newline and sits between the two lone surrogates, so
        // replacement is checked beside escaping and across a long run.
        QTest::newRow("beside escapes and a long plain run")
            << QStringLiteral("a\"b") + low + plain + high
            << QStringLiteral("a\"b") + replacement + plain + replacement;
    }

    void aLoneSurrogateIsWrittenAsTheReplacementCharacter()
    {
        QFETCH(QString, value);
        QFETCH(QString, written);

        const QString text = appended(value);
        // Writing the value must give the same text as writing its already-replaced form.
        QCOMPARE(text, appended(written));
        // Stateless makes the encoder finish at the end of the input instead of holding a trailing
        // high surrogate for a later chunk, so that one is replaced too.
        QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
        QCOMPARE(QString::fromUtf8(encoder.encode(value)), written);
        // utf8Of must agree with Qt's encoder, which keeps the UTF-8 output consistent with the
        // JSON text.
        QCOMPARE(QString::fromStdString(JsonString::utf8Of(value)), written);
        qsizetype position = 0;
        QCOMPARE(JsonString::read(text, position), std::optional<QString>(written));
    }

    void readsWhatTheLibraryReads_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << QStringLiteral("\"abc\"");
        QTest::newRow("empty") << QStringLiteral("\"\"");
        QTest::newRow("short escapes") << QStringLiteral("\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"");
        QTest::newRow("unicode escapes, either case") << QStringLiteral("\"\\u0041\\u00e9\\u00E9\\u001f\\u0000\"");
        QTest::newRow("escaped surrogate pair") << QStringLiteral("\"\\ud83d\\udd11\"");
        QTest::newRow("escaped pair, upper case") << QStringLiteral("\"\\uD83D\\uDD11\"");
        QTest::newRow("raw pair beside an escaped one") << QStringLiteral(u"\"🔑\\ud83d\\udd11🔑\"");
        QTest::newRow("raw non-ASCII and delete") << QStringLiteral(u"\"é\u007f\u2028\"");
        for (char16_t character = 0; character < 0x20; ++character)
            QTest::addRow("raw control U+%04X", unsigned(character))
                << (QStringLiteral("\"a") + QChar(character) + QStringLiteral("\""));
        QTest::newRow("raw control after an escape") << QStringLiteral("\"\\n\n\"");
        QTest::newRow("unknown escape") << QStringLiteral("\"\\x\"");
        QTest::newRow("escaped apostrophe") << QStringLiteral("\"\\'\"");
        QTest::newRow("short unicode escape") << QStringLiteral("\"\\u12\"");
        QTest::newRow("unicode escape cut by the end") << QStringLiteral("\"\\u12");
        QTest::newRow("bad hex digit") << QStringLiteral("\"\\u12G4\"");
        QTest::newRow("lone high surrogate escape") << QStringLiteral("\"\\ud83d\"");
        QTest::newRow("high surrogate escape, then text") << QStringLiteral("\"\\ud83dx\"");
        QTest::newRow("high surrogate escape, then a short escape") << QStringLiteral("\"\\ud83d\\n\"");
        QTest::newRow("two high surrogate escapes") << QStringLiteral("\"\\ud83d\\ud83d\"");
        QTest::newRow("high surrogate escape, then a letter escape") << QStringLiteral("\"\\ud83d\\u0041\"");
        QTest::newRow("lone low surrogate escape") << QStringLiteral("\"\\udd11\"");
        QTest::newRow("reversed surrogate escapes") << QStringLiteral("\"\\udd11\\ud83d\"");
        QTest::newRow("backslash at the end") << QStringLiteral("\"\\");
        QTest::newRow("no closing quotation mark") << QStringLiteral("\"abc");
        QTest::newRow("escaped closing quotation mark") << QStringLiteral("\"abc\\\"");
        QTest::newRow("no opening quotation mark") << QStringLiteral("abc\"");
        QTest::newRow("nothing") << QString();
    }

    void readsWhatTheLibraryReads()
    {
        QFETCH(QString, text);
        // With no callback and exceptions off, malformed input yields a discarded value instead of
        // throwing; is_string() is false for it, so the expected result becomes nullopt.
        const Json parsed = Json::parse(text.toStdString(), nullptr, false);
        const std::optional<QString> expected =
            parsed.is_string() ? std::optional<QString>(QString::fromStdString(parsed.get<std::string>()))
                               : std::nullopt;

        qsizetype position = 0;
        const std::optional<QString> read = JsonString::read(text, position);

        QCOMPARE(read, expected);
        // Position is checked only on success; every text that parses as a string ends with its
        // closing quotation mark, so the read must consume the whole text.
        if (read)
            QCOMPARE(position, text.size());
    }

    void stopsAfterTheClosingQuotationMark()
    {
        // The text is ["a\"b","c"]; the escaped quotation mark inside the first string must not
        // end it.
        const QString text = QStringLiteral("[\"a\\\"b\",\"c\"]");
        qsizetype position = 1;
        QCOMPARE(JsonString::read(text, position), std::optional<QString>(QStringLiteral("a\"b")));
        QCOMPARE(text.at(position), u',');
        // Steps over the comma so that the second read starts at its opening quotation mark.
        ++position;
        QCOMPARE(JsonString::read(text, position), std::optional<QString>(QStringLiteral("c")));
        QCOMPARE(text.at(position), u']');
    }

    // The strings are scanned several characters at a time, so a character to escape is tried at
    // every place of a block and across block edges.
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
        // U+0122 has 0x22, the quotation mark, as its low byte, so this row checks that the scan
        // compares whole 16-bit code units.
        QTest::newRow("code unit with the low bits of a quotation mark, kept") << QChar(u'\u0122');
    }

    void writesAndReadsEveryPlaceOfAnEscape()
    {
        QFETCH(QChar, character);
        // Every index of every length from 1 to 20 is tried, so the character lands first, last
        // and at every offset in between.
        for (int length = 1; length <= 20; ++length) {
            for (int place = 0; place < length; ++place) {
                QString value(length, u'a');
                value[place] = character;
                // dump() with defaults leaves non-ASCII such as U+FFE0 raw, which matches the form
                // libraryDump asks for.
                const std::string expected = nlohmann::ordered_json(value.toStdString()).dump();

                QString written = QStringLiteral("x");
                JsonString::append(written, value);
                // sliced(1) drops the "x" prefix before comparing with the library's dump.
                QCOMPARE(written.sliced(1).toStdString(), expected);
                const QByteArray utf8 = value.toUtf8();
                QString writtenFromUtf8 = QStringLiteral("x");
                JsonString::append(writtenFromUtf8, QUtf8StringView(utf8));
                // The UTF-8 overload must match the QString overload, prefix included.
                QCOMPARE(writtenFromUtf8, written);

                qsizetype position = 1;
                QCOMPARE(JsonString::read(written, position), std::optional<QString>(value));
                QCOMPARE(position, written.size());
            }
        }
    }

    void refusesAStringWithoutItsClosingQuotationMark()
    {
        // Lengths 0 to 17 make the end of the input fall at many offsets; each text has an opening
        // quotation mark and letters but no closing mark, so every read must give nullopt.
        for (int length = 0; length <= 17; ++length) {
            const QString text = u'"' + QString(length, u'a');
            qsizetype position = 0;
            QVERIFY(!JsonString::read(text, position));
        }
    }
};

} // namespace test_json_string

QUILLBOX_TEST_MAIN(test_json_string::TestJsonString)
#include "test_json_string.moc"
