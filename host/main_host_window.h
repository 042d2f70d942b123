#pragma once

#include <QMainWindow>

// The program's one main window; the app builds its screens inside it.
class MainHostWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainHostWindow(QWidget* parent = nullptr);

    // Brings every app window to the front: shown, no longer minimised, raised and active. The
    // app's quick-search request and a second launch of the program both come here.
    static void presentQuickSearch();

private:
    void bringForward();
};
