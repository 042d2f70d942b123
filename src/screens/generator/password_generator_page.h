#pragma once

#include "core/generator/password_generator.h"
#include "ui/navigation/tab_page.h"

#include <memory>

class AuthenticatorLinkCard;
class Breakpoint;
class Card;
class GeneratedPasswordField;
class IconButton;
class QGridLayout;
class QPushButton;
class QSlider;
class StrengthBars;
class TextLabel;
class ToggleSwitch;

// The password generator tab: a password drawn from the chosen length and character sets, a meter
// that rates the options (never the password), a secret-marked copy and a few tips. Options and
// password live only as long as the page.
class PasswordGeneratorPage : public TabPage
{
    Q_OBJECT

public:
    enum class Strength { Weak, Medium, Strong };

    static constexpr int kMinLength = 4;
    static constexpr int kMaxLength = 32;
    static constexpr int kInitialLength = 16;
    // Wider windows put the tips in a column of their own beside the password and its options.
    static constexpr int kTwoColumnsMinWidth = 1200;
    static constexpr int kTipsColumnWidth = 360;

    explicit PasswordGeneratorPage(TabNavigation::Navigate onNavigate, QWidget* parent = nullptr);
    // The same page drawing from `random`, so that tests can script the draws.
    PasswordGeneratorPage(TabNavigation::Navigate onNavigate, std::unique_ptr<RandomSource> random,
                          QWidget* parent = nullptr);

    // The meter's rating of the options; an empty password is always weak.
    static Strength strengthFor(int length, const PasswordCharacterSets& sets, bool passwordEmpty);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void generatePassword();
    void copyPassword();
    void updateView();
    void arrangeCards(bool twoColumns);
    void retranslate();
    ToggleSwitch* addToggle(QVBoxLayout* layout, const char* objectName, bool PasswordCharacterSets::*option);

    std::unique_ptr<RandomSource> m_random;
    int m_length = kInitialLength;
    PasswordCharacterSets m_sets;

    TextLabel* m_subtitle;
    Card* m_passwordCard;
    GeneratedPasswordField* m_passwordField;
    IconButton* m_copy;
    TextLabel* m_strengthTitle;
    StrengthBars* m_bars;
    TextLabel* m_strengthLabel;
    QPushButton* m_generate;
    Card* m_optionsCard;
    TextLabel* m_lengthTitle;
    TextLabel* m_lengthValue;
    QSlider* m_slider;
    QList<QPair<ToggleSwitch*, TextLabel*>> m_toggles;
    Card* m_tipsCard;
    QList<TextLabel*> m_tips;
    QGridLayout* m_cards;
    bool m_twoColumns = false;
    Breakpoint* m_breakpoint;
    AuthenticatorLinkCard* m_authenticatorCard;
};
