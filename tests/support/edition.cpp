#include "edition.h"

#include "core/config/app_config.h"

#include <QProcessEnvironment>

void useEdition(const QString& feature)
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("FEATURE"), feature);
    AppConfig::initialize({}, environment);
}
