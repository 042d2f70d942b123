#include "application_identity.h"

#include <QGuiApplication>

namespace ApplicationIdentity {

void apply()
{
    // Without an organisation the user's data goes to ~/.local/share/quillbox.
    QGuiApplication::setApplicationName(QStringLiteral("quillbox"));
    QGuiApplication::setDesktopFileName(QStringLiteral("quillbox"));
    // No display name: Qt would append it to every window title, and the window's title is the
    // app's name alone.
}

} // namespace ApplicationIdentity
