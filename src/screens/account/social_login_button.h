#pragma once

#include <QElapsedTimer>
#include <QPushButton>
#include <functional>

class QLabel;
class Spinner;

enum class SocialProvider { google, apple };

// A full-width white button with the provider's mark and "Continue with ..." centred on it. While its
// sign-in waits it shows a spinner and says that a press ends the wait, and stays pressable: a press
// then ends the wait. A press within the double-click interval of the one that started a sign-in is
// the second half of that double-click and does nothing, whether or not that sign-in has ended.
class SocialLoginButton : public QPushButton
{
    Q_OBJECT

public:
    SocialLoginButton(SocialProvider provider, std::function<void()> onPressed, QWidget* parent = nullptr);

    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    bool completesTheStartingDoubleClick() const;

    SocialProvider m_provider;
    QLabel* m_mark;
    QLabel* m_label;
    Spinner* m_spinner;
    bool m_busy = false;
    QElapsedTimer m_sinceStartingPress;
};
