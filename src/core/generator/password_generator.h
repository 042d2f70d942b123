#pragma once

#include "core/generator/random_source.h"

#include <QString>

// The character sets a password is drawn from; every set is on unless switched off, e.g.
// PasswordGenerator::generate(6, {.includeUppercase = false, .includeLowercase = false}).
struct PasswordCharacterSets
{
    bool includeUppercase = true;
    bool includeLowercase = true;
    bool includeNumbers = true;
    bool includeSymbols = true;
};

class PasswordGenerator
{
public:
    static constexpr const char* kUppercase = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    static constexpr const char* kLowercase = "abcdefghijklmnopqrstuvwxyz";
    static constexpr const char* kNumbers = "0123456789";
    static constexpr const char* kSymbols = "!@#$%^&*()_+-=[]{}|;:,.<>?";

    // `length` characters, each drawn independently and uniformly from the selected sets joined in
    // the order upper case, lower case, digits, symbols. A selected set is not guaranteed to occur.
    // No selected set, or a length of 0 or less, gives the empty text.
    static QString generate(int length, const PasswordCharacterSets& sets = {});
    static QString generate(int length, const PasswordCharacterSets& sets, RandomSource& random);
};
