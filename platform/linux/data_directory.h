#pragma once

#include <QString>

// The folder of the app's own files: $QUILLBOX_DATA_DIR when it is set (tests, portable runs),
// else the user's data location. Empty when neither is known.
QString dataDirectory();
