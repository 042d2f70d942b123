/*
 * Wraps a run between U+2068 and U+2069 so it is laid out as a directional isolate.
 */
#include "core/text/bidi_text.h"

namespace BidiText {

QString isolated(const QString& run)
{
    constexpr char16_t kFirstStrongIsolate = u'\u2068';
    constexpr char16_t kPopDirectionalIsolate = u'\u2069';
    return QChar(kFirstStrongIsolate) + run + QChar(kPopDirectionalIsolate);
}

} // namespace BidiText
