#pragma once

#include <QPushButton>
#include <functional>

class QLabel;

enum class SocialProvider { google, apple };

// A full-width white button with the provider's mark and "Continue with ..." centred on it.
class SocialLoginButton : public QPushButton
{
    Q_OBJECT

public:
    SocialLoginButton(SocialProvider provider, std::function<void()> onPressed, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    SocialProvider m_provider;
    QLabel* m_label;
};
