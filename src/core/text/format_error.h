#pragma once

#include <stdexcept>

// Input that does not have the expected form: an encoded secret, a link, a payload. The message is
// a fixed English text for diagnostics and never quotes a secret; screens show their own
// localized messages instead.
class FormatError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
