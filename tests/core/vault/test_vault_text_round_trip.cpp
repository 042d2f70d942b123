#include "core/text/json_string.h"
#include "core/vault/vault_document.h"
#include "test_program.h"

#include <QRandomGenerator>
#include <QTest>
#include <nlohmann/json.hpp>

namespace test_vault_text_round_trip {

using Json = nlohmann::ordered_json;

namespace {

// Every ASCII character, controls included, and the non-ASCII ones a JSON writer or reader could
// get wrong: a character outside the basic plane takes two UTF-16 units.
QStringList characterPool()
{
    QStringList pool;
    for (char16_t character = 0; character < 0x80; ++character)
        pool.append(QString(QChar(character)));
    pool << QStringLiteral(u"é") << QStringLiteral(u"密") << QStringLiteral(u"\u00a0") << QStringLiteral(u"\u2028")
         << QStringLiteral(u"\ufeff") << QStringLiteral(u"🔑") << QStringLiteral(u"\U0010FFFF");
    return pool;
}

QString randomText(QRandomGenerator& random, int maxLength)
{
    static const QStringList pool = characterPool();
    QString text;
    const int length = int(random.bounded(maxLength + 1));
    for (int i = 0; i < length; ++i)
        text += pool.at(random.bounded(int(pool.size())));
    return text;
}

// A vault of the given shape. Names are made unique where JSON needs them to be (categories, the
// members of one entry) by a suffix; titles may repeat, as they may in a vault.
QList<VaultCategory> generatedVault(quint32 seed, int categories, int maxEntries, int maxMembers, int maxLength)
{
    static const QStringList kKnownMembers{VaultEntry::kTitle, VaultEntry::kPassword, VaultEntry::kDescription,
                                           VaultEntry::kUpdatedTime, VaultEntry::kTotpId};
    QRandomGenerator random(seed);
    QList<VaultCategory> vault;
    for (int c = 0; c < categories; ++c) {
        VaultCategory category{randomText(random, maxLength) + QStringLiteral("#%1").arg(c), {}};
        const int entries = int(random.bounded(maxEntries + 1));
        for (int e = 0; e < entries; ++e) {
            VaultEntry entry;
            const int members = int(random.bounded(maxMembers + 1));
            for (int m = 0; m < members; ++m) {
                const QString name = m < kKnownMembers.size() && random.bounded(4) != 0
                                         ? kKnownMembers.at(m)
                                         : randomText(random, maxLength) + QStringLiteral("#%1").arg(m);
                entry.setValue(name, randomText(random, maxLength));
            }
            category.entries.append(entry);
        }
        vault.append(category);
    }
    return vault;
}

Json toLibraryJson(const QList<VaultCategory>& vault)
{
    Json object = Json::object();
    for (const VaultCategory& category : vault) {
        Json entries = Json::array();
        for (const VaultEntry& entry : category.entries) {
            Json members = Json::object();
            for (const VaultEntry::Member& member : entry.members())
                members[member.first.toStdString()] = member.second.toStdString();
            entries.push_back(std::move(members));
        }
        object[category.name.toStdString()] = std::move(entries);
    }
    return object;
}

std::optional<QList<VaultCategory>> fromLibraryJson(const Json& object)
{
    if (!object.is_object())
        return std::nullopt;
    QList<VaultCategory> vault;
    for (const auto& [name, entries] : object.items()) {
        if (!entries.is_array())
            return std::nullopt;
        VaultCategory category{JsonString::textOf(name), {}};
        for (const Json& element : entries) {
            if (!element.is_object())
                return std::nullopt;
            std::optional<VaultEntry> entry = VaultEntry::fromJson(element);
            if (!entry)
                return std::nullopt;
            category.entries.append(std::move(*entry));
        }
        vault.append(std::move(category));
    }
    return vault;
}

} // namespace

// The vault's hand-written writer and reader against the JSON library, on generated vaults: what
// one writes, the other reads as the same vault, and the writer's text is the library's to the byte.
class TestVaultTextRoundTrip : public QObject
{
    Q_OBJECT

private slots:
    void theWriterAndTheLibraryAgree_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("categories");
        QTest::addColumn<int>("maxEntries");
        QTest::addColumn<int>("maxMembers");
        QTest::addColumn<int>("maxLength");
        QTest::newRow("empty vault") << 1u << 0 << 0 << 0 << 0;
        QTest::newRow("empty categories") << 2u << 5 << 0 << 0 << 8;
        QTest::newRow("entries without members") << 3u << 3 << 4 << 0 << 8;
        QTest::newRow("empty texts") << 4u << 4 << 4 << 6 << 0;
        QTest::newRow("short awkward texts") << 5u << 6 << 6 << 8 << 3;
        QTest::newRow("long awkward texts") << 6u << 3 << 5 << 10 << 200;
        QTest::newRow("one large category") << 7u << 1 << 400 << 6 << 24;
        QTest::newRow("many small categories") << 8u << 150 << 2 << 4 << 12;
    }

    void theWriterAndTheLibraryAgree()
    {
        QFETCH(quint32, seed);
        QFETCH(int, categories);
        QFETCH(int, maxEntries);
        QFETCH(int, maxMembers);
        QFETCH(int, maxLength);
        const QList<VaultCategory> vault = generatedVault(seed, categories, maxEntries, maxMembers, maxLength);

        // Written by the app, read by the library.
        VaultDocument written;
        written.categories() = vault;
        const QString text = written.toText();
        const Json parsed = Json::parse(text.toStdString(), nullptr, false);
        QVERIFY2(!parsed.is_discarded(), "the library cannot parse what the writer wrote");
        QCOMPARE(fromLibraryJson(parsed), std::optional<QList<VaultCategory>>(vault));
        QCOMPARE(text, QString::fromStdString(toLibraryJson(vault).dump(-1, ' ', false)));

        // Written by the library, compact and indented, read by the app.
        for (const int indent : {-1, 2}) {
            const QString libraryText = QString::fromStdString(toLibraryJson(vault).dump(indent, ' ', false));
            const VaultDocument read = VaultDocument::fromText(libraryText);
            QVERIFY(!read.isUnreadable());
            QCOMPARE(read.categories(), vault);
        }
    }
};

} // namespace test_vault_text_round_trip

QUILLBOX_TEST_MAIN(test_vault_text_round_trip::TestVaultTextRoundTrip)
#include "test_vault_text_round_trip.moc"
