#pragma once

#include <stdexcept>
#include <string>

// A facility could not do what was asked (store unreadable, keyring locked, no service running).
// "Not found" is never an error: readers answer an empty optional for it.
class PlatformError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
