#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>
#include <utility>

// Stored entry texts an editor must give back untouched: descriptions past the limit, a title with
// spaces that trimming would drop, and a title and a password over their limits, as an import or a
// sync may bring them.
inline QList<std::pair<QString, QString>> storedEntryTextsBeyondTheEditors()
{
    return {
        {QStringLiteral("description"), QString(257, u'd')},
        {QStringLiteral("description"), QStringLiteral("three hundred ").repeated(22).left(300)},
        {QStringLiteral("description"), QStringLiteral("a longer note ").repeated(215).left(3000)},
        {QStringLiteral("title"), QStringLiteral("  spaced title  ")},
        {QStringLiteral("title"), QString(302, u't')},
        {QStringLiteral("password"), QString(130, u'p')},
    };
}

// One data row for each stored value of a field and each way of leaving its editor, named after
// the field, the value's length and the way, with the columns "field", "stored" and "way".
inline void addLeavingRows(const QList<std::pair<QString, QString>>& values, const QStringList& ways)
{
    for (const auto& [field, stored] : values) {
        for (const QString& way : ways) {
            const QString name = QStringLiteral("%1 of %2 characters, %3").arg(field).arg(stored.size()).arg(way);
            QTest::newRow(qPrintable(name)) << field << stored << way;
        }
    }
}
