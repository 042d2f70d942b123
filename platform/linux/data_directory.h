#pragma once

#include <QString>

// The folder of the app's own files: $QUILLBOX_DATA_DIR when it is set (tests, portable runs),
// else the user's data location. Empty when neither is known.
QString dataDirectory();

// Makes the folder, readable by the user alone, with the folders above it where they are missing.
// False when it is missing and cannot be made.
bool makePrivateDirectory(const QString& path);

// The data folder as the file system names it, made first when it is missing (private, as the
// store makes it): every path that leads there, through a symbolic link or "..", gives the same
// name. The path as dataDirectory() gives it when the folder cannot be made.
QString canonicalDataDirectory();
