#pragma once

#include "screens/settings/legal_text_view.h"

// The privacy policy, with every paragraph of the catalogue.
class PrivacyPolicyWidget : public LegalTextView
{
    Q_OBJECT

public:
    explicit PrivacyPolicyWidget(const AppLocalizations& texts, QWidget* parent = nullptr);

    // Opens the dialog over the page of `context` and returns at once.
    static void show(QWidget* context);
};
