#pragma once

#include <QString>

// Texts of one direction set inside texts of the other: a time or a Latin name in an Arabic
// sentence, an Arabic name in a Latin list.
namespace BidiText {

// The run between a first-strong isolate and its pop: it keeps its own order wherever it stands,
// and the text around it takes its direction from its own letters only.
QString isolated(const QString& run);

} // namespace BidiText
