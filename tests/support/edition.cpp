/*
 * Initializes the app configuration from an environment built here instead of the process's own,
 * so it sees only these variables.
 */
#include "edition.h"

#include "core/config/app_config.h"

#include <QProcessEnvironment>

void useEdition(const QString& feature, const QString& serverBaseUrl)
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("FEATURE"), feature);
    // An empty URL leaves the variable out rather than setting it empty.
    if (!serverBaseUrl.isEmpty())
        environment.insert(QStringLiteral("SERVER_BASE_URL"), serverBaseUrl);
    AppConfig::initialize({}, environment);
}
