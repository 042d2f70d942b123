#include "screens/vault/character_limit.h"

#include <QTextBoundaryFinder>

namespace CharacterLimit {

qsizetype perceivedLength(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QValidator::State Validator::validate(QString& input, int&) const
{
    // Most input is far below the limit in code units already, which bounds the graphemes too.
    if (input.size() <= m_limit)
        return Acceptable;
    return perceivedLength(input) <= m_limit ? Acceptable : Invalid;
}

} // namespace CharacterLimit
