#pragma once

#include <QString>
#include <QValidator>

// Input limits counted in characters as the user sees them (an emoji or a letter with its
// accents is one), while the saved value is checked against its UTF-16 length.
namespace CharacterLimit {

qsizetype perceivedLength(const QString& text);

// Refuses typed or pasted input that would make the text longer than `limit` perceived characters.
class Validator : public QValidator
{
public:
    Validator(qsizetype limit, QObject* parent) : QValidator(parent), m_limit(limit) {}
    State validate(QString& input, int& position) const override;

private:
    qsizetype m_limit;
};

} // namespace CharacterLimit
