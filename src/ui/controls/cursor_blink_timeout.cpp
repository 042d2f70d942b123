/*
 * Stops the text caret from blinking across the whole application once no input has arrived for a
 * while, and lets it blink again at the next input. One instance is parented to the application
 * and filters every event the application receives. A key, mouse, touch or input-method event
 * calls wake() and restarts a single-shot timer. When that timer expires, rest() saves the current
 * flash time and sets it to zero. m_restingFlashTime is the only state that rest() and wake()
 * share.
 */
#include "ui/controls/cursor_blink_timeout.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>
#include <utility>

void CursorBlinkTimeout::installOn(QCoreApplication& application)
{
    // Looks only among direct children, which is where the constructor parents each instance.
    if (application.findChild<CursorBlinkTimeout*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    new CursorBlinkTimeout(application);
}

CursorBlinkTimeout::CursorBlinkTimeout(QCoreApplication& application, std::chrono::milliseconds timeout)
    : QObject(&application)
{
    m_quietSpell.setSingleShot(true);
    m_quietSpell.setInterval(timeout);
    connect(&m_quietSpell, &QTimer::timeout, this, &CursorBlinkTimeout::rest);
    application.installEventFilter(this);
    // Starts counting from installation, so the caret rests even if no input ever comes.
    m_quietSpell.start();
}

// Gone with the application itself, there is no caret left to restore.
CursorBlinkTimeout::~CursorBlinkTimeout()
{
    if (qGuiApp)
        wake();
}

bool CursorBlinkTimeout::eventFilter(QObject*, QEvent* event)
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
    // Never consumes an event, so every widget still receives its input.
    return false;
}

void CursorBlinkTimeout::rest()
{
    // Qt's text fields follow the change at once and keep their caret drawn.
    QStyleHints* hints = QGuiApplication::styleHints();
    m_restingFlashTime = hints->cursorFlashTime();
    // If blinking was already off (0), nothing is saved, and wake() later leaves the setting
    // alone.
    if (m_restingFlashTime > 0)
        hints->setCursorFlashTime(0);
}

void CursorBlinkTimeout::wake()
{
    if (m_restingFlashTime > 0)
        QGuiApplication::styleHints()->setCursorFlashTime(std::exchange(m_restingFlashTime, 0));
}
