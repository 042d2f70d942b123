#pragma once

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace l10n_gen {

// Values of the build (addresses and the like) that a text names as ${NAME}.
using BuildValues = std::map<std::string, std::string>;

// A stretch of fixed text, or the place of one positional parameter.
struct TextPiece
{
    std::string literal;
    int placeholder = 0; // 1-based parameter number; 0 marks fixed text
};

// A message text split once, at generation time, into fixed pieces and parameter places. The
// generated code joins the pieces with the arguments, so an argument is never read as a template.
struct MessageText
{
    std::string text; // the text with the build values put in, placeholders still marked
    std::vector<TextPiece> pieces;

    std::set<int> placeholders() const;
};

class TextError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Splits `source` at its placeholders {1}, {2}, … and puts the build values in for ${NAME}, in one
// pass: a build value is never scanned for placeholders. Throws TextError for an unknown build
// value, a malformed reference, a placeholder {0} or a control character other than a line break.
MessageText parseMessageText(const std::string& source, const BuildValues& values);

// The code points of a UTF-8 text that the JSON parser has already checked.
std::vector<char32_t> decodeUtf8(const std::string& text);

} // namespace l10n_gen
