/*
 * Puts the application at rest after a period without input. When the single-shot timer fires,
 * rest() stops the caret blinking and empties the pixmap cache. The next key, mouse, touch or
 * input-method event, seen by an event filter on the application, calls wake() to restore the
 * saved blink period and restarts the timer. m_restingFlashTime carries the saved period from
 * rest() to wake().
 */
#include "ui/controls/rest_after_input.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPixmapCache>
#include <QStyleHints>
#include <utility>

void RestAfterInput::installOn(QCoreApplication& application)
{
    // Looks only among direct children, which is where the constructor parents each instance.
    if (application.findChild<RestAfterInput*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    new RestAfterInput(application);
}

RestAfterInput::RestAfterInput(QCoreApplication& application, std::chrono::milliseconds timeout) : QObject(&application)
{
    m_quietSpell.setSingleShot(true);
    m_quietSpell.setInterval(timeout);
    connect(&m_quietSpell, &QTimer::timeout, this, &RestAfterInput::rest);
    application.installEventFilter(this);
    m_quietSpell.start();
}

// The caret blinks again, unless the application is already gone and with it every caret.
RestAfterInput::~RestAfterInput()
{
    if (qGuiApp)
        wake();
}

bool RestAfterInput::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
    case QEvent::InputMethod:
        wake();
        // wake() runs before the restart, so the next rest() reads the restored period rather than
        // 0.
        m_quietSpell.start();
        break;
    default:
        break;
    }
    // Never consumes an event, so input still reaches its widget.
    return false;
}

void RestAfterInput::rest()
{
    // Qt's text fields follow the change at once and keep their caret drawn.
    QStyleHints* hints = QGuiApplication::styleHints();
    m_restingFlashTime = hints->cursorFlashTime();
    // A period of 0 is not saved, and wake() later leaves the setting alone.
    if (m_restingFlashTime > 0)
        hints->setCursorFlashTime(0);
    // Cleared at every rest, whether or not the caret was blinking.
    QPixmapCache::clear();
}

void RestAfterInput::wake()
{
    if (m_restingFlashTime > 0)
        QGuiApplication::styleHints()->setCursorFlashTime(std::exchange(m_restingFlashTime, 0));
}
