#include "app/app_entry.h"

#include <QMainWindow>

namespace QuillboxApp {

bool start(QMainWindow& window)
{
    window.show();
    return true;
}

} // namespace QuillboxApp
