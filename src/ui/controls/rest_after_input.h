#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>

class QCoreApplication;

// The app rests while the user is away, so that a window left open wakes nothing. After a quiet spell
// without a key or a click:
// - the text caret stays lit without blinking, as on the GNOME desktop, until the next key or click
//   sets it blinking again. A blinking caret repaints its field twice a second for as long as the
//   field has the focus, and a search field has it after every unlock. This holds for every text
//   field of the application at once, Qt's own included.
// - Qt's pixmap cache is emptied. Its ageing timer would otherwise wake the app every 10 to 30 s
//   for minutes, each time freeing a quarter of what the styles had drawn; the next paint draws
//   what it needs again.
class RestAfterInput : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kTimeout{10'000};

    // Idempotent: a second call keeps the timeout already installed.
    static void installOn(QCoreApplication& application);

    // Watches the input of `application` for as long as it lives; the caret blinks again once it
    // is gone.
    explicit RestAfterInput(QCoreApplication& application, std::chrono::milliseconds timeout = kTimeout);
    ~RestAfterInput() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rest();
    void wake();

    QTimer m_quietSpell{this};
    // The blink period the desktop set, held back while the caret rests; 0 while it blinks.
    int m_restingFlashTime = 0;
};
