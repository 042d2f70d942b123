/*
 * Tests a password generator that maps 32-bit random draws onto an alphabet of up to 88
 * characters, built from four sets the caller can switch on or off. Two local random sources plug
 * into the generate overload that takes one. A scripted source fixes every draw, so exact
 * characters and the number of rejected draws can be checked. A seeded source makes the frequency
 * test repeatable. The other tests use the overload without a source and check only lengths,
 * membership, and that two results differ.
 */
#include "core/generator/password_generator.h"
#include "test_program.h"

#include <QtTest>
#include <limits>

namespace test_password_generator {

namespace {

// Replays scripted draws, then repeats the last one; counts how many were taken.
class ScriptedRandomSource : public RandomSource
{
public:
    // Needs at least one draw, because nextUInt32 indexes the last element once the script runs
    // out.
    explicit ScriptedRandomSource(QList<quint32> draws) : m_draws(std::move(draws)) {}

    quint32 nextUInt32() override
    {
        // Clamping the index to the last draw lets a short script feed any number of calls: with
        // draws {5, 7} the calls return 5, 7, 7, 7 and so on.
        const quint32 draw = m_draws.at(std::min<qsizetype>(m_taken, m_draws.size() - 1));
        ++m_taken;
        return draw;
    }

    // Counts every call, including those past the end of the script, so a test can tell how many
    // draws the generator discarded.
    qsizetype taken() const { return m_taken; }

private:
    QList<quint32> m_draws;
    qsizetype m_taken = 0;
};

// A seeded generator, for statistics that must not flake.
class SeededRandomSource : public RandomSource
{
public:
    quint32 nextUInt32() override { return m_generator.generate(); }

private:
    QRandomGenerator m_generator{20260301};
};

// The largest draw; the rejection rows derive their boundary values by subtracting the remainder
// of 2^32 from it.
constexpr quint32 kMax = std::numeric_limits<quint32>::max();

} // namespace

} // namespace test_password_generator

// Registers the options struct with the meta-type system so QTest data columns can hold it.
Q_DECLARE_METATYPE(PasswordCharacterSets)

namespace test_password_generator {

class TestPasswordGenerator : public QObject
{
    Q_OBJECT

private slots:
    void drawsOnlyFromTheSelectedSets_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<PasswordCharacterSets>("sets");
        QTest::addColumn<QString>("alphabet");

        const QString upper = QString::fromLatin1(PasswordGenerator::kUppercase);
        const QString lower = QString::fromLatin1(PasswordGenerator::kLowercase);
        const QString digits = QString::fromLatin1(PasswordGenerator::kNumbers);
        const QString symbols = QString::fromLatin1(PasswordGenerator::kSymbols);

        // A default-constructed options value is taken to mean all four sets; the other rows name
        // only the sets they switch off, and the fields they leave out keep their defaults.
        QTest::newRow("all sets") << 64 << PasswordCharacterSets{} << upper + lower + digits + symbols;
        QTest::newRow("digits only, length 6")
            << 6 << PasswordCharacterSets{.includeUppercase = false, .includeLowercase = false, .includeSymbols = false}
            << digits;
        QTest::newRow("upper and symbols")
            << 40 << PasswordCharacterSets{.includeLowercase = false, .includeNumbers = false} << upper + symbols;
        QTest::newRow("no set selected") << 16 << PasswordCharacterSets{false, false, false, false} << QString();
        // Rows with a length of zero or less carry an empty alphabet only so that the expected
        // size works out to 0; no character is checked against it.
        QTest::newRow("length 0") << 0 << PasswordCharacterSets{} << QString();
        QTest::newRow("negative length") << -3 << PasswordCharacterSets{} << QString();
    }

    void drawsOnlyFromTheSelectedSets()
    {
        QFETCH(int, length);
        QFETCH(PasswordCharacterSets, sets);
        QFETCH(QString, alphabet);

        const QString password = PasswordGenerator::generate(length, sets);

        // An empty alphabet expects an empty password; otherwise the size must equal the length
        // clamped at zero, so a length of -3 would expect 0.
        QCOMPARE(password.size(), alphabet.isEmpty() ? 0 : std::max(length, 0));
        for (const QChar character : password)
            QVERIFY2(alphabet.contains(character), qPrintable(password));
    }

    void alphabetHasEightyEightCharactersInOrder()
    {
        QList<quint32> draws;
        // Each draw i is below 88, so it selects index i and the password spells the whole
        // alphabet once, in order: upper case, lower case, digits, symbols.
        for (quint32 i = 0; i < 88; ++i)
            draws << i;
        ScriptedRandomSource random(draws);

        const QString password = PasswordGenerator::generate(88, {}, random);

        QCOMPARE(password, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
                                          "!@#$%^&*()_+-=[]{}|;:,.<>?"));
    }

    void rejectsDrawsThatWouldBiasTheModulo_data()
    {
        QTest::addColumn<PasswordCharacterSets>("sets");
        QTest::addColumn<quint32>("largestAccepted");
        QTest::addColumn<QString>("expected");

        // 2^32 = 48806446 * 88 + 48: the top 48 values would favour the first 48 characters.
        QTest::newRow("88 characters") << PasswordCharacterSets{} << quint32(kMax - 48) << QStringLiteral("?");
        // 2^32 = 429496729 * 10 + 6.
        QTest::newRow("10 digits") << PasswordCharacterSets{.includeUppercase = false,
                                                            .includeLowercase = false,
                                                            .includeSymbols = false}
                                   << quint32(kMax - 6) << QStringLiteral("9");
    }

    void rejectsDrawsThatWouldBiasTheModulo()
    {
        QFETCH(PasswordCharacterSets, sets);
        QFETCH(quint32, largestAccepted);

        // kMax and largestAccepted + 1 both lie in the biased tail and must be rejected, while
        // largestAccepted is the last value kept. For 88 characters it is 4294967247, which is 87
        // mod 88, the last symbol. For 10 digits it is 4294967289, which is 9 mod 10.
        ScriptedRandomSource random({kMax, largestAccepted + 1, largestAccepted});
        QTEST(PasswordGenerator::generate(1, sets, random), "expected");
        // Three draws taken shows that both tail values were discarded instead of being reduced.
        QCOMPARE(random.taken(), qsizetype(3));
    }

    void everyCharacterOccursAboutEquallyOften()
    {
        SeededRandomSource random;
        // 2000 draws per character, so the expected count for each character is 2000.
        const int draws = 88 * 2000;
        const QString password = PasswordGenerator::generate(draws, {}, random);

        QHash<QChar, int> counts;
        for (const QChar character : password)
            ++counts[character];
        // All 88 characters must appear before the spread is measured.
        QCOMPARE(counts.size(), 88);
        // Chi-square with 87 degrees of freedom; 150 lies far beyond the 0.9999 quantile (~140).
        double chiSquare = 0;
        for (const int count : std::as_const(counts))
            chiSquare += (count - 2000.0) * (count - 2000.0) / 2000.0;
        QVERIFY2(chiSquare < 150, qPrintable(QString::number(chiSquare)));
    }

    void systemSourceGivesDifferentPasswords()
    {
        // Two equal results would need all 32 characters to match; under a uniform choice that
        // chance is 88^-32.
        QVERIFY(PasswordGenerator::generate(32) != PasswordGenerator::generate(32));
    }
};

} // namespace test_password_generator

QUILLBOX_TEST_GUILESS_MAIN(test_password_generator::TestPasswordGenerator)
#include "test_password_generator.moc"
