#include "core/account/user_utils.h"

#include <QStringList>

QString UserUtils::extractNameFromEmail(const QString& email)
{
    QString local = email.section(u'@', 0, 0);
    for (const QChar separator : {u'.', u'_', u'-'})
        local.replace(separator, u' ');
    QStringList words = local.split(u' ', Qt::SkipEmptyParts);
    for (QString& word : words) {
        // A first letter outside the Basic Multilingual Plane is two code units.
        const qsizetype firstLength = word.front().isHighSurrogate() ? 2 : 1;
        word = word.left(firstLength).toUpper() + word.mid(firstLength).toLower();
    }
    return words.isEmpty() ? QStringLiteral("User") : words.join(u' ');
}
