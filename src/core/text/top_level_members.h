#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

// The members of a JSON text's top-level object, each value as the text it spans, found in one pass
// that copies no value: an import's categories are as large as the vault. A value is delimited by
// its brackets and strings alone; whoever reads it checks it.
class TopLevelMembers
{
public:
    struct Member
    {
        QString name;
        QStringView value;
    };

    explicit TopLevelMembers(QStringView text) : m_text(text) {}

    // None when the text is no object so delimited.
    std::optional<QList<Member>> read();

    // Where the last member of that name stands, as the JSON library reads a name given twice;
    // -1 when there is none.
    static qsizetype lastIndexOf(const QList<Member>& members, const QString& name);

private:
    bool skipValue();
    bool skipString();
    void skipSpace();
    char16_t peek() const { return m_position < m_text.size() ? m_text.at(m_position).unicode() : char16_t(0); }
    bool take(char16_t character);

    QStringView m_text;
    qsizetype m_position = 0;
};
