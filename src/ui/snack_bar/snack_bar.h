#pragma once

#include <QColor>
#include <QString>

class QWidget;

enum class SnackBarKind { Info, Success, Warning, Error };

// Short messages at the bottom centre of a window: red for errors, green for success, orange
// for warnings, dark for information. Messages of one window queue up and show one at a time
// for 2 to 5 seconds each. The text is always shown as plain text.
class SnackBar
{
public:
    static constexpr int kMinMilliseconds = 2000;
    static constexpr int kMaxMilliseconds = 5000;
    static constexpr int kDefaultMilliseconds = 3000;

    static void show(QWidget* anyWidgetInWindow, const QString& text, SnackBarKind kind = SnackBarKind::Info,
                     int milliseconds = kDefaultMilliseconds);

    static QColor background(SnackBarKind kind);
    static QColor foreground(SnackBarKind kind);
};
