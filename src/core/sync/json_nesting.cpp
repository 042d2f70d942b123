/*
 * Counts how deeply the arrays and objects in JSON text nest, stopping as soon as the depth passes
 * the limit. Brackets inside string literals are ignored, and so is any character after a
 * backslash there. The scan only counts: it does not check that brackets match or that the text is
 * JSON.
 */
#include "core/sync/json_nesting.h"

bool jsonNestsDeeperThan(QByteArrayView text, int limit)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With limit 2, "[{[" returns true at its third opener; "[1,[2]]" only ever reaches
            // depth 2 and returns false.
            if (++depth > limit)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}
