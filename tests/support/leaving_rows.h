#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>
#include <utility>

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
