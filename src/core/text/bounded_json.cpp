#include "core/text/bounded_json.h"

namespace {

template <typename Character> bool scanWithinBounds(const Character* begin, const Character* end)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const Character* at = begin; at != end; ++at) {
        const Character character = *at;
        if (character == 0)
            return false;
        if (inString) {
            if (escaped)
                escaped = false;
            else if (character == '\\')
                escaped = true;
            else if (character == '"')
                inString = false;
        } else if (character == '"') {
            inString = true;
        } else if (character == '[' || character == '{') {
            if (++depth > BoundedJson::kMaxNesting)
                return false;
        } else if (character == ']' || character == '}') {
            if (--depth < 0)
                return false;
        }
    }
    return true;
}

} // namespace

bool BoundedJson::isWithinBounds(QByteArrayView utf8)
{
    return scanWithinBounds(utf8.data(), utf8.data() + utf8.size());
}

bool BoundedJson::isWithinBounds(QStringView text)
{
    return scanWithinBounds(text.utf16(), text.utf16() + text.size());
}
