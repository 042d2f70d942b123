#pragma once

#include "ui/snack_bar/snack_bar.h"

#include <QObject>
#include <QPointer>
#include <deque>
#include <optional>

class QTimer;
class QVariantAnimation;
class SnackBarView;

// The snack bar queue of one window, kept as a child of the window and found by its object
// name. It shows one message at a time over everything else in the window and moves it along
// when the window is resized.
class SnackBarHost : public QObject
{
    Q_OBJECT

public:
    static SnackBarHost* forWindow(QWidget* anyWidgetInWindow);

    void enqueue(const QString& text, SnackBarKind kind, int milliseconds);
    // Lets the message on screen go now; the next one follows.
    void dismissCurrent();

    bool isShowing() const { return m_current.has_value(); }
    QString currentText() const;
    int currentMilliseconds() const;
    // Messages waiting behind the one on screen.
    int queueLength() const { return static_cast<int>(m_queue.size()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Message
    {
        QString text;
        SnackBarKind kind;
        int milliseconds;
    };

    explicit SnackBarHost(QWidget* window);
    void showNext();
    void finishCurrent();
    void place();

    QWidget* m_window;
    std::deque<Message> m_queue;
    std::optional<Message> m_current;
    QPointer<SnackBarView> m_view;
    QTimer* m_timer;
    QVariantAnimation* m_animation;
    qreal m_progress = 0;
    bool m_leaving = false;
};
