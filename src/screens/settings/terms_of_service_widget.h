#pragma once

#include "screens/settings/legal_text_view.h"

// The terms of service, with every paragraph of the catalogue.
class TermsOfServiceWidget : public LegalTextView
{
    Q_OBJECT

public:
    explicit TermsOfServiceWidget(const AppLocalizations& texts, QWidget* parent = nullptr);

    // Opens the dialog over the page of `context` and returns at once.
    static void show(QWidget* context);
};
