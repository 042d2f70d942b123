#include "core/storage/stored_document.h"
#include "platform_fixture.h"

#include <QStringList>
#include <QTest>

namespace {

const QString kKey = QStringLiteral("words");

// A small document: words separated by commas; a text holding "?" cannot be read.
struct WordsText
{
    using Content = QStringList;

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
        const std::optional<KeyValueStore::Value> before = platform.keyValueStore().value(kKey);

        Words loaded = Words::load(kKey);
        QCOMPARE(loaded.state(), state);
        QCOMPARE(loaded.content(), content);

        // Neither the loaded document nor one made in memory is written over what cannot be read.
        const bool writable = state != DocumentState::Unreadable;
        loaded.content() = QStringList{QStringLiteral("x")};
        Words madeInMemory;
        madeInMemory.content() = QStringList{QStringLiteral("y")};
        QCOMPARE(madeInMemory.save(kKey), writable);
        QCOMPARE(loaded.save(kKey), writable);
        if (writable) {
            QCOMPARE(platform.keyValueStore().string(kKey), QStringLiteral("x"));
            QCOMPARE(loaded.state(), DocumentState::Readable);
        } else {
            QCOMPARE(platform.keyValueStore().value(kKey), before);
        }
    }
};

QTEST_MAIN(TestStoredDocument)
#include "test_stored_document.moc"
