#pragma once

#include "ui/controls/card.h"

class QGridLayout;
class QPushButton;
class TextLabel;

// The settings tab's About card: product name, former name, version, encryption and the links to
// the privacy policy, the terms of service and help.
class AboutSection : public Card
{
    Q_OBJECT

public:
    explicit AboutSection(QWidget* parent = nullptr);

    // The version name without the build number; empty until it is known.
    void setVersion(const QString& version);
    void setDesktop(bool desktop);

protected:
    void changeEvent(QEvent* event) override;

private:
    QPushButton* addLink(const char* objectName);
    void retranslate();

    QString m_version;
    TextLabel* m_name;
    TextLabel* m_formerName;
    TextLabel* m_versionLabel;
    TextLabel* m_versionValue;
    TextLabel* m_encryptionLabel;
    TextLabel* m_encryptionValue;
    QPushButton* m_privacy;
    QPushButton* m_terms;
    QPushButton* m_help;
};
