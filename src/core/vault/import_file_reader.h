#pragma once

#include <QString>
#include <optional>
#include <stdexcept>

// A file chosen for import could not be read as text. The message names the cause, never the
// file's content.
class ImportFileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Reads a file chosen for import as strict UTF-8 text.
class ImportFileReader
{
public:
    // Larger files are refused before they are read: no export of a vault comes near it.
    static constexpr qint64 kMaxBytes = 64 * 1024 * 1024;

    // None when no file exists at `path`. Throws ImportFileError for a file that cannot be read,
    // is too large or is not valid UTF-8. A file that leaves the bounds of outside JSON (see
    // BoundedJson) is read only a little past where it does, which the import then refuses.
    static std::optional<QString> read(const QString& path);
};
