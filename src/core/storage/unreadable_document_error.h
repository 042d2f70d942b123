#pragma once

#include <stdexcept>

// A writer was asked to replace a stored document that is present but cannot be read. Nothing was
// written: the stored text stays as it is, so nothing it holds is lost.
class UnreadableDocumentError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
