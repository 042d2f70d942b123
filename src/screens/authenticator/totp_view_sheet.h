#pragma once

#include "core/totp/totp_item.h"

#include <QWidget>

class AppLocalizations;
class QPushButton;
class QTimer;
class TextLabel;
class TotpCodeDisplay;
class TotpCountdown;
class TotpSecretField;

// One authenticator account, read-only: its names, the live code with its countdown, the secret
// (masked until asked for) and the vault entry it is linked to. The content of a bottom sheet;
// the edit button answers editRequested(). It never writes the account store. While it cannot be
// seen it holds no secret: it is decrypted again, masked, when the sheet shows again.
class TotpViewSheet : public QWidget
{
    Q_OBJECT

public:
    explicit TotpViewSheet(const TotpItem& item, QWidget* parent = nullptr);

    const TotpItem& item() const { return m_item; }

signals:
    void editRequested();

protected:
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void loadSecret();
    void refreshCode();
    void copyCode();
    void copySecret();
    void retranslate();

    TotpItem m_item;
    QString m_code;
    int m_secondsLeft = 30;
    bool m_concealed = false;
    TotpCodeDisplay* m_codeDisplay;
    TotpCountdown* m_countdown;
    TotpSecretField* m_secret;
    QList<QPair<TextLabel*, QString (AppLocalizations::*)() const>> m_captions;
    QPushButton* m_edit;
    QTimer* m_timer;
};
