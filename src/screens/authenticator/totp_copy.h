#pragma once

#include <QString>

class QWidget;

// Copies a one-time code or a secret with the clipboard wipe always armed, then tells the user in a
// snack bar. A clipboard that refuses the text gets no such message.
void copyTotpText(QWidget* context, const QString& text, const QString& copiedMessage);
