#include "app/app_entry.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QMainWindow window;
    if (!QuillboxApp::start(window))
        return 1;
    return QApplication::exec();
}
