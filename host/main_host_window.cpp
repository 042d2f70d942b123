#include "main_host_window.h"

#include <QApplication>

namespace {

constexpr QSize kDefaultSize(1200, 800);
// The quick search turns this window into a 560 by 520 panel, so it may not be held any larger.
constexpr QSize kMinimumSize(560, 520);

} // namespace

MainHostWindow::MainHostWindow(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("mainHostWindow"));
    setWindowTitle(QStringLiteral("Quillbox"));
    setMinimumSize(kMinimumSize);
    resize(kDefaultSize);
}

void MainHostWindow::presentQuickSearch()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<MainHostWindow*>(widget))
            window->bringForward();
    }
}

void MainHostWindow::bringForward()
{
    show();
    setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
}
