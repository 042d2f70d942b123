#pragma once

#include <QString>

// Configures the process for one edition ("single", or any account edition) as if FEATURE had
// been set in the environment at start.
void useEdition(const QString& feature);
