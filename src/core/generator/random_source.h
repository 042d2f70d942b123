#pragma once

#include <QtGlobal>

// Where the password generator draws its randomness from. Production code only ever passes
// SystemRandomSource; the interface exists so that tests can script the draws.
class RandomSource
{
public:
    virtual ~RandomSource() = default;

    // A value uniformly distributed over the whole 32-bit range.
    virtual quint32 nextUInt32() = 0;
};

// The system's cryptographically secure generator. Stateless; one instance may serve for the life
// of a page.
class SystemRandomSource final : public RandomSource
{
public:
    quint32 nextUInt32() override;
};
