#pragma once

#include <QString>

// Configures the process for one edition ("single", or any account edition) as if FEATURE had
// been set in the environment at start, with SERVER_BASE_URL as well when one is given.
void useEdition(const QString& feature, const QString& serverBaseUrl = {});
