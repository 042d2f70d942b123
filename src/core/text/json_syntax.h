#pragma once

#include <QStringView>

// Whether a text is JSON, read the way the JSON library reads UTF-16 text, holding nothing of it.
// The library's own check keeps each string it meets in a buffer while it reads it, so a file of one
// title of tens of megabytes cost that much memory twice over before the import began.
namespace JsonSyntax {

// One value with nothing but white space around it, after a byte-order mark if one leads. Strings
// take any character from U+0020 on, as the library takes the text once it is UTF-8: a lone
// surrogate becomes U+FFFD there.
bool accepts(QStringView text);

} // namespace JsonSyntax
