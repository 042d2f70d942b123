#pragma once

#include <QFrame>

class ElidedLabel;

// The read-only box that names the vault entry an authenticator account is linked to.
class LinkedVaultChip : public QFrame
{
    Q_OBJECT

public:
    LinkedVaultChip(const QString& category, const QString& title, QWidget* parent = nullptr);

    // Names another entry, for a chip kept while its card shows another account.
    void setLink(const QString& category, const QString& title);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    QString m_category;
    QString m_title;
    ElidedLabel* m_text;
};
