#pragma once

#include <QWidget>

class AccountButton;
class IconButton;
class QLabel;
class TextLabel;

// The bar on top of the vault tab on narrow windows: the product's mark and name, whether the
// vault is synced, the lock button, the user's initial and, in the account editions, the login or
// logout button. The initial is read once, when the bar is made.
class VaultHeader : public QWidget
{
    Q_OBJECT

public:
    explicit VaultHeader(bool isLoggedIn, QWidget* parent = nullptr);

    void setLoggedIn(bool isLoggedIn);
    const QString& userInitial() const { return m_userInitial; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void loadUserInitial();
    void retranslate();

    bool m_isLoggedIn;
    QString m_userInitial = QStringLiteral("U");
    TextLabel* m_appName;
    TextLabel* m_status;
    IconButton* m_lockButton;
    QLabel* m_initial;
    AccountButton* m_accountButton;
};
