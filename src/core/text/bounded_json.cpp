/*
 * Scans JSON text, whole or in chunks, keeping string state, escapes and bracket depth across
 * calls, so that a NUL, nesting past the limit or an unmatched closing bracket makes the scanner
 * false for good; the one-shot checks each use a fresh scanner.
 */
#include "core/text/bounded_json.h"

#include "core/text/json_syntax.h"

template <typename Character> bool BoundedJson::Scanner::scan(const Character* begin, const Character* end)
{
    for (const Character* at = begin; m_within && at != end; ++at) {
        const Character character = *at;
        // A NUL leaves the bounds even inside a string.
        if (character == 0) {
            m_within = false;
        } else if (m_inString) {
            if (m_escaped)
                m_escaped = false;
            else if (character == '\\')
                m_escaped = true;
            else if (character == '"')
                m_inString = false;
        } else if (character == '"') {
            m_inString = true;
        } else if (character == '[' || character == '{') {
            // With the default limit of 256, the 257th open bracket makes m_depth 257, which fails
            // the check and stops the scan.
            m_within = ++m_depth <= m_maxNesting;
        } else if (character == ']' || character == '}') {
            m_within = --m_depth >= 0;
        }
    }
    return m_within;
}

bool BoundedJson::Scanner::feed(QByteArrayView utf8)
{
    return scan(utf8.data(), utf8.data() + utf8.size());
}

bool BoundedJson::Scanner::feed(QStringView text)
{
    return scan(text.utf16(), text.utf16() + text.size());
}

bool BoundedJson::isWithinBounds(QByteArrayView utf8)
{
    return Scanner().feed(utf8);
}

bool BoundedJson::isWithinBounds(QStringView text)
{
    return Scanner().feed(text);
}

bool BoundedJson::isJson(QStringView text)
{
    return isWithinBounds(text) && JsonSyntax::accepts(text);
}
