#include "application_identity.h"

#include <QGuiApplication>
#include <QIcon>

namespace ApplicationIdentity {

void apply()
{
    // Without an organisation the user's data goes to ~/.local/share/quillbox.
    QGuiApplication::setApplicationName(QStringLiteral("quillbox"));
    // The desktop entry's name: Wayland shells match the window to its entry by it.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.quillbox.app"));
    // An installed theme may draw the icon at other sizes; the built-in one serves a build tree.
    QGuiApplication::setWindowIcon(
        QIcon::fromTheme(QStringLiteral("com.quillbox.app"), QIcon(QStringLiteral(":/bundle/com.quillbox.app.svg"))));
    // No display name: Qt would append it to every window title, and the window's title is the
    // app's name alone.
}

} // namespace ApplicationIdentity
