/*
 * Generates passwords by joining the selected character sets into one alphabet and drawing every
 * character with an unbiased index from a RandomSource. The overload without a source uses
 * SystemRandomSource.
 */
#include "core/generator/password_generator.h"

#include <QByteArray>
#include <limits>

namespace {

QByteArray alphabetOf(const PasswordCharacterSets& sets)
{
    QByteArray alphabet;
    if (sets.includeUppercase)
        alphabet += PasswordGenerator::kUppercase;
    if (sets.includeLowercase)
        alphabet += PasswordGenerator::kLowercase;
    if (sets.includeNumbers)
        alphabet += PasswordGenerator::kNumbers;
    if (sets.includeSymbols)
        alphabet += PasswordGenerator::kSymbols;
    return alphabet;
}

// Uniform over [0, bound): draws at or above the largest multiple of `bound` are thrown away,
// since taking them modulo `bound` would favour the low indices.
quint32 uniformIndex(RandomSource& random, quint32 bound)
{
    // range is 2^32. For bound 10 (digits only), 2^32 % 10 is 6, so limit is 4294967290 and the
    // six top draws are redrawn.
    const quint64 range = quint64(std::numeric_limits<quint32>::max()) + 1;
    const quint64 limit = range - range % bound;
    for (;;) {
        const quint32 draw = random.nextUInt32();
        if (draw < limit)
            return draw % bound;
    }
}

} // namespace

QString PasswordGenerator::generate(int length, const PasswordCharacterSets& sets)
{
    SystemRandomSource random;
    return generate(length, sets, random);
}

QString PasswordGenerator::generate(int length, const PasswordCharacterSets& sets, RandomSource& random)
{
    const QByteArray alphabet = alphabetOf(sets);
    if (alphabet.isEmpty() || length <= 0)
        return QString();

    QString password;
    password.reserve(length);
    // bound is at least 1 because an empty alphabet returned early, so the modulo in uniformIndex
    // never divides by zero; with every set on it is 88.
    const auto bound = static_cast<quint32>(alphabet.size());
    for (int i = 0; i < length; ++i)
        password += QLatin1Char(alphabet.at(uniformIndex(random, bound)));
    return password;
}
