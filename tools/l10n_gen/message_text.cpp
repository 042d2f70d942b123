/*
 * Turns one message text into fixed pieces and numbered parameter places, checking it along the
 * way. parseMessageText first rejects control characters by walking the code points from
 * decodeUtf8, then walks the bytes once, copying build values into the current fixed stretch and
 * closing that stretch at each {N}. The helpers test a build-value name or a character, read one
 * placeholder and append fixed text. placeholders() gathers the parameter numbers a parsed text
 * uses.
 */
#include "message_text.h"

#include <cctype>
#include <iomanip>
#include <sstream>

namespace l10n_gen {
namespace {

bool isBuildValueName(const std::string& name)
{
    // A name starts with an uppercase letter, then holds only uppercase letters, digits and
    // underscores: "API_2" passes, "_X" and an empty name do not.
    if (name.empty() || !std::isupper(static_cast<unsigned char>(name.front()))) {
        return false;
    }
    for (const char c : name) {
        if (!std::isupper(static_cast<unsigned char>(c)) && !std::isdigit(static_cast<unsigned char>(c)) && c != '_') {
            return false;
        }
    }
    return true;
}

bool isForbiddenControl(char32_t c)
{
    // Line breaks pass; the C0 controls (tab included), DEL and the C1 range are rejected.
    return c != U'\n' && (c < 0x20 || (c >= 0x7F && c <= 0x9F));
}

void appendLiteral(std::vector<TextPiece>& pieces, const std::string& literal)
{
    if (literal.empty()) {
        return;
    }
    // Adjacent fixed text stays in one piece, and an empty stretch adds none, so no piece holds an
    // empty literal.
    if (!pieces.empty() && pieces.back().placeholder == 0) {
        pieces.back().literal += literal;
    } else {
        pieces.push_back(TextPiece{literal, 0});
    }
}

// Reads "{N}" at `pos`; returns N and moves `pos` past it, or returns 0 when the brace opens no placeholder.
int readPlaceholder(const std::string& source, std::size_t& pos)
{
    std::size_t end = pos + 1;
    while (end < source.size() && std::isdigit(static_cast<unsigned char>(source[end]))) {
        ++end;
    }
    // No placeholder when no digit follows the brace, the text ends, '}' does not close the
    // digits, or there are more than five digits, which keeps stoi within int. "{12}" at pos 0
    // gives end 3 and moves pos to 4; leading zeros are read, so "{01}" is parameter 1.
    if (end == pos + 1 || end >= source.size() || source[end] != '}' || end - pos > 6) {
        return 0;
    }
    const int number = std::stoi(source.substr(pos + 1, end - pos - 1));
    if (number == 0) {
        throw TextError("placeholder {0}: parameters are numbered from {1}");
    }
    pos = end + 1;
    return number;
}

} // namespace

std::set<int> MessageText::placeholders() const
{
    std::set<int> numbers;
    for (const TextPiece& piece : pieces) {
        if (piece.placeholder != 0) {
            numbers.insert(piece.placeholder);
        }
    }
    return numbers;
}

std::vector<char32_t> decodeUtf8(const std::string& text)
{
    std::vector<char32_t> codePoints;
    codePoints.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int length = 1;
        char32_t value = lead;
        // The lead byte sets the length, and each continuation byte adds its low six bits. A
        // sequence cut short by the end keeps what was read, and i still moves on by the full
        // length, which ends the loop.
        if (lead >= 0xF0) {
            length = 4;
            value = lead & 0x07U;
        } else if (lead >= 0xE0) {
            length = 3;
            value = lead & 0x0FU;
        } else if (lead >= 0xC0) {
            length = 2;
            value = lead & 0x1FU;
        }
        for (int k = 1; k < length && i + static_cast<std::size_t>(k) < text.size(); ++k) {
            value = (value << 6) | (static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]) & 0x3FU);
        }
        codePoints.push_back(value);
        i += static_cast<std::size_t>(length);
    }
    return codePoints;
}

MessageText parseMessageText(const std::string& source, const BuildValues& values)
{
    // The check covers the source as written, before any build value goes in.
    for (const char32_t c : decodeUtf8(source)) {
        if (isForbiddenControl(c)) {
            std::ostringstream message;
            message << "control character U+" << std::uppercase << std::hex << std::setw(4) << std::setfill('0')
                    << static_cast<unsigned long>(c) << " in the text; only line breaks are allowed";
            throw TextError(message.str());
        }
    }

    MessageText result;
    std::string literal;
    std::size_t pos = 0;
    while (pos < source.size()) {
        if (source.compare(pos, 2, "${") == 0) {
            // Without a closing brace the name is empty, which isBuildValueName rejects, so the
            // error quotes up to 24 characters from "${".
            const std::size_t close = source.find('}', pos + 2);
            const std::string name =
                close == std::string::npos ? std::string() : source.substr(pos + 2, close - pos - 2);
            if (!isBuildValueName(name)) {
                throw TextError("malformed build-value reference at \"" + source.substr(pos, 24) + "\"");
            }
            const auto value = values.find(name);
            if (value == values.end()) {
                throw TextError("unknown build value ${" + name + "}");
            }
            // The value joins the current fixed stretch and is never read for "{N}".
            literal += value->second;
            result.text += value->second;
            pos = close + 1;
            continue;
        }
        if (source[pos] == '{') {
            const std::size_t start = pos;
            if (const int number = readPlaceholder(source, pos); number != 0) {
                appendLiteral(result.pieces, literal);
                literal.clear();
                result.pieces.push_back(TextPiece{{}, number});
                // The text keeps the placeholder as written, leading zeros included.
                result.text += source.substr(start, pos - start);
                continue;
            }
        }
        // A brace that opens no placeholder stays as fixed text.
        literal += source[pos];
        result.text += source[pos];
        ++pos;
    }
    // "Hi {1}, see ${URL}" with URL=x gives pieces "Hi ", {1}, ", see x" and text "Hi {1}, see x".
    appendLiteral(result.pieces, literal);
    return result;
}

} // namespace l10n_gen
