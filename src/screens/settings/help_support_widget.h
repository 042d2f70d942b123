#pragma once

#include <QWidget>

class AppLocalizations;

// Help and support: how to reach the maker, with the support address in a box that opens the
// contact page (a build setting) in the default browser.
class HelpSupportWidget : public QWidget
{
    Q_OBJECT

public:
    explicit HelpSupportWidget(const AppLocalizations& texts, QWidget* parent = nullptr);

    // Opens the dialog over the page of `context` and returns at once.
    static void show(QWidget* context);

private:
    // A page that cannot be opened is only logged; the dialog stays open.
    static void openContactPage();
};
