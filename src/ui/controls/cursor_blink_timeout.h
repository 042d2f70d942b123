#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>

class QCoreApplication;

// The text caret blinks only while the user is at work, as on the GNOME desktop: after a quiet
// spell without a key or a click it stays lit without blinking, and the next key or click sets it
// blinking again. A blinking caret repaints its field twice a second for as long as the field has
// the focus, and a search field has it after every unlock, so an app left alone would never rest.
// It holds for every text field of the application at once, Qt's own included.
class CursorBlinkTimeout : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kTimeout{10'000};

    // Idempotent: a second call keeps the timeout already installed.
    static void installOn(QCoreApplication& application);

    // Watches the input of `application` for as long as it lives; the caret blinks again once it
    // is gone.
    explicit CursorBlinkTimeout(QCoreApplication& application, std::chrono::milliseconds timeout = kTimeout);
    ~CursorBlinkTimeout() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rest();
    void wake();

    QTimer m_quietSpell{this};
    // The blink period the desktop set, held back while the caret rests; 0 while it blinks.
    int m_restingFlashTime = 0;
};
