#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// The layout breakpoint: a window is wide when it is more than 768 logical pixels across. An
// instance follows the window of the widget it watches, also when the widget is moved into
// another window, and reports each crossing of the breakpoint.
class Breakpoint : public QObject
{
    Q_OBJECT

public:
    static constexpr int kNarrowMaxWidth = 768;

    static bool isWide(const QWidget* widget);
    static bool isWideWidth(int width) { return width > kNarrowMaxWidth; }

    explicit Breakpoint(QWidget* watched);

    bool isWide() const { return m_wide; }

signals:
    void wideChanged(bool wide);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followWindow();
    void reevaluate();

    QWidget* m_watched;
    QPointer<QWidget> m_window;
    bool m_wide = false;
};
