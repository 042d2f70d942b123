/*
 * Checks StoredDocument, a document kept as text under one key of the key-value store and shaped
 * by a format type that names its Content and supplies static read and write functions. Loading
 * records whether the key held nothing, readable text or something unreadable. Saving returns
 * whether it wrote, and it refuses to write over an unreadable value or over anything stored under
 * the key since the load. WordsText is a small format made for these tests.
 */
#include "core/storage/stored_document.h"
#include "platform_fixture.h"
#include "test_program.h"

#include <QStringList>
#include <QTest>

namespace test_stored_document {

namespace {

const QString kKey = QStringLiteral("words");

// A small document: words separated by commas; a text holding "?" cannot be read.
struct WordsText
{
    using Content = QStringList;

    // Returns nothing for a refused text; SkipEmptyParts makes an empty text read as an empty
    // list.
    static std::optional<QStringList> read(const QString& text)
    {
        if (text.contains(u'?'))
            return std::nullopt;
        return text.split(u',', Qt::SkipEmptyParts);
    }
    static QString write(const QStringList& words) { return words.join(u','); }
};

using Words = StoredDocument<WordsText>;

// What a row stores under the key before the document is read.
enum class Stored { Nothing, Text, Flag, Number };

// Flag and Number put values that are not text under the key, which the document must treat as
// unreadable.
void store(PlatformFixture& platform, Stored stored, const QString& text)
{
    switch (stored) {
    case Stored::Nothing:
        break;
    case Stored::Text:
        platform.keyValueStore().setString(kKey, text);
        break;
    case Stored::Flag:
        platform.keyValueStore().setBool(kKey, true);
        break;
    case Stored::Number:
        platform.keyValueStore().setInteger(kKey, 7);
        break;
    }
}

} // namespace

class TestStoredDocument : public QObject
{
    Q_OBJECT

private slots:
    void readsAndWritesAsTheStoreHoldsIt_data()
    {
        QTest::addColumn<Stored>("stored");
        QTest::addColumn<QString>("text");
        QTest::addColumn<DocumentState>("state");
        QTest::addColumn<QStringList>("content");
        QTest::newRow("nothing") << Stored::Nothing << QString() << DocumentState::Absent << QStringList();
        QTest::newRow("readable") << Stored::Text << QStringLiteral("a,b") << DocumentState::Readable
                                  << QStringList{QStringLiteral("a"), QStringLiteral("b")};
        QTest::newRow("refused text") << Stored::Text << QStringLiteral("a,?") << DocumentState::Unreadable
                                      << QStringList();
        QTest::newRow("flag") << Stored::Flag << QString() << DocumentState::Unreadable << QStringList();
        QTest::newRow("number") << Stored::Number << QString() << DocumentState::Unreadable << QStringList();
    }

    void readsAndWritesAsTheStoreHoldsIt()
    {
        QFETCH(Stored, stored);
        QFETCH(QString, text);
        QFETCH(DocumentState, state);
        QFETCH(QStringList, content);
        PlatformFixture platform;
        store(platform, stored, text);
        // Kept to show later that a refused save left the stored value exactly as it was.
        const std::optional<KeyValueStore::Value> before = platform.keyValueStore().value(kKey);

        Words loaded = Words::load(kKey);
        QCOMPARE(loaded.state(), state);
        QCOMPARE(loaded.content(), content);

        // Neither the loaded document nor one made in memory is written over what cannot be read.
        const bool writable = state != DocumentState::Unreadable;
        loaded.content() = QStringList{QStringLiteral("x")};
        // A default-built document has read nothing; its save succeeds or fails only by whether
        // the stored value is writable, even right after loaded wrote x.
        Words madeInMemory;
        madeInMemory.content() = QStringList{QStringLiteral("y")};
        QCOMPARE(loaded.save(kKey), writable);
        QCOMPARE(madeInMemory.save(kKey), writable);
        // madeInMemory saves last, so y is what remains, and a successful save leaves even an
        // Absent document Readable.
        if (writable) {
            QCOMPARE(platform.keyValueStore().string(kKey), QStringLiteral("y"));
            QCOMPARE(loaded.state(), DocumentState::Readable);
        } else {
            QCOMPARE(platform.keyValueStore().value(kKey), before);
        }
    }

    // Another writer stores under the key after the document was read: the document is not written
    // over what it never saw, not even over the same text stored again, which the check tells by
    // the key's revision without reading the text back.
    void aTextStoredSinceTheReadIsNeverWrittenOver_data()
    {
        QTest::addColumn<std::optional<QString>>("read");
        QTest::addColumn<std::optional<QString>>("meanwhile");
        QTest::addColumn<bool>("written");
        const std::optional<QString> nothing;
        QTest::newRow("another text") << std::optional(QStringLiteral("a,b")) << std::optional(QStringLiteral("a,b,c"))
                                      << false;
        QTest::newRow("a text where there was none") << nothing << std::optional(QStringLiteral("c")) << false;
        QTest::newRow("the text removed") << std::optional(QStringLiteral("a,b")) << nothing << false;
        QTest::newRow("a text it cannot read")
            << std::optional(QStringLiteral("a,b")) << std::optional(QStringLiteral("a,?")) << false;
        QTest::newRow("the same text again")
            << std::optional(QStringLiteral("a,b")) << std::optional(QStringLiteral("a,b")) << false;
    }

    void aTextStoredSinceTheReadIsNeverWrittenOver()
    {
        QFETCH(std::optional<QString>, read);
        QFETCH(std::optional<QString>, meanwhile);
        QFETCH(bool, written);
        PlatformFixture platform;
        if (read)
            platform.keyValueStore().setString(kKey, *read);
        Words document = Words::load(kKey);
        document.content().append(QStringLiteral("x"));
        if (meanwhile)
            platform.keyValueStore().setString(kKey, *meanwhile);
        else
            platform.keyValueStore().remove(kKey);

        QCOMPARE(document.save(kKey), written);

        // No row expects a write, so the store must still hold exactly what the other writer left,
        // or no value at all.
        QCOMPARE(platform.keyValueStore().string(kKey), written ? std::optional(QStringLiteral("a,b,x")) : meanwhile);
    }
};

} // namespace test_stored_document

QUILLBOX_TEST_MAIN(test_stored_document::TestStoredDocument)
#include "test_stored_document.moc"
