#pragma once

#include "app_locale.h"
#include "ui/controls/card.h"

#include <functional>

class LanguageBadge;
class TextLabel;
class QAbstractButton;

// The settings tab's Language card: one box naming the language in use, which opens the picker
// of the 13 interface languages, a dialog on wide windows and a bottom sheet on narrow ones.
class LanguageSection : public Card
{
    Q_OBJECT

public:
    explicit LanguageSection(QWidget* parent = nullptr);

    void setDesktop(bool desktop) { m_desktop = desktop; }

    // The locale the interface is in: the user's choice, else the one the app resolved; English
    // outside an app object.
    AppLocale currentLocale() const;

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void showLanguageSelector();
    // One tile per supported language; a tap chooses it and then calls `close`.
    QWidget* buildList(const AppLocale& current, bool logItems, const std::function<void()>& close);
    // False when no app object is there to take the choice.
    bool choose(const AppLocale& locale, bool logChoice);
    void retranslate();
    void showLanguageInUse();

    bool m_desktop = false;
    QAbstractButton* m_box;
    LanguageBadge* m_badge;
    TextLabel* m_name;
    TextLabel* m_hint;
};
