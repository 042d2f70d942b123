#pragma once

#include <QAnyStringView>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <optional>
#include <string>

// JSON strings (RFC 8259) read and written straight on UTF-16 text, for the documents that are too
// large to go through a general JSON tree and UTF-8 on every load and save.
namespace JsonString {

// The string in exactly the form nlohmann::json::dump() writes with ensure_ascii off, the form of
// every other document of this app: quotation mark, backslash and the control characters escaped
// (the short forms where JSON has them, else \u00xx in lower case), everything else, non-ASCII
// included, as itself, but a surrogate that is not half of a pair as U+FFFD. The value may be in
// UTF-16 or in UTF-8, as vault entries hold their texts.
void append(QString& text, QAnyStringView value);

// A text in UTF-8 for the JSON library, a surrogate that is not half of a pair as U+FFFD, as
// append() writes it: every document keeps such a text alike (QString::toUtf8 would write "?").
std::string utf8Of(QStringView text);

// Reads the string that starts at `position` with its quotation mark and moves `position` past
// its closing one. None, with `position` somewhere inside, when no JSON string starts there: raw
// control characters, an unknown escape, a \u escape that is not four hex digits, a lone or
// reversed surrogate escape, or no closing quotation mark.
std::optional<QString> read(QStringView text, qsizetype& position);
// The same as a view, which for a string without escapes, as most are, is of `text` itself and
// costs no copy. For a string with escapes `decoded` receives its text and the view is of that;
// otherwise `decoded` is left null.
std::optional<QStringView> read(QStringView text, qsizetype& position, QString& decoded);
// Moves `position` past the string that starts there, checked as read() checks it but with
// nothing decoded or copied, whatever its length: false where read() gives none.
bool skip(QStringView text, qsizetype& position);

// UTF-8 as text, every character kept, for a string the JSON library read or a text a vault entry
// keeps: Qt's own UTF-8 reading drops a leading U+FEFF as a byte order mark, which in a JSON string
// is a character of the value, as the vault's own reader keeps it.
QString textOf(QByteArrayView utf8);

} // namespace JsonString
