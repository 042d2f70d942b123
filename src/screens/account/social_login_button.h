#pragma once

#include <QElapsedTimer>
#include <QPushButton>
#include <functional>
#include <optional>

class QLabel;
class Spinner;

enum class SocialProvider { google, apple };

// A full-width white button with the provider's mark and "Continue with ..." centred on it. While its
// sign-in waits it shows a spinner and says that a press ends the wait, and stays pressable: a press
// then ends the wait. A press within the double-click interval of the one that started a sign-in is
// the second half of that double-click and does nothing, whether or not that sign-in has ended, and
// however long the window took to get to it.
class SocialLoginButton : public QPushButton
{
    Q_OBJECT

public:
    SocialLoginButton(SocialProvider provider, std::function<void()> onPressed, QWidget* parent = nullptr);

    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // When a press was let go: on the windowing system's clock where it came from there (0 for a
    // click made in code), and on the button's own clock.
    struct PressTime
    {
        quint64 windowing = 0;
        qint64 own = 0;
    };

    void retranslate();
    bool completesTheStartingDoubleClick(const PressTime& press) const;

    SocialProvider m_provider;
    QLabel* m_mark;
    QLabel* m_label;
    Spinner* m_spinner;
    bool m_busy = false;
    QElapsedTimer m_clock;
    // The windowing system's time of the release being handled, which a click it makes takes.
    quint64 m_releaseTime = 0;
    std::optional<PressTime> m_startingPress;
};
