#pragma once

#include "ui/controls/card.h"

class QPushButton;
class TextLabel;

// The settings tab's Data-management card: a warning about backups, the tips, and the buttons
// that start an import and an export of the vault.
class DataManagementSection : public Card
{
    Q_OBJECT

public:
    explicit DataManagementSection(QWidget* parent = nullptr);

    // Wide layouts give the buttons their natural width; narrow ones stretch them across.
    void setDesktop(bool desktop);

protected:
    void changeEvent(QEvent* event) override;

private:
    void showTips();
    void retranslate();

    TextLabel* m_warning;
    TextLabel* m_appSecretMissing;
    QPushButton* m_tips;
    QPushButton* m_import;
    QPushButton* m_export;
};
