#pragma once

#include "core/totp/totp_account_draft.h"

#include <QList>
#include <QWidget>

class QCheckBox;
class QPushButton;

// The accounts found in one import, each with a tick, all ticked at first; the button answers the
// ticked ones in their order, possibly none.
class TotpImportReviewSheet : public QWidget
{
    Q_OBJECT

public:
    explicit TotpImportReviewSheet(QList<TotpAccountDraft> accounts, QWidget* parent = nullptr);

    // Issuer and label joined by " — ", leaving out an empty one; "TOTP" when both are empty.
    static QString rowTitle(const TotpAccountDraft& account);
    // "SHA1 · 6 digits · 30s".
    static QString rowSubtitle(const TotpAccountDraft& account);

    QList<TotpAccountDraft> selectedAccounts() const;

signals:
    void importRequested(const QList<TotpAccountDraft>& accounts);

private:
    QList<TotpAccountDraft> m_accounts;
    QList<QCheckBox*> m_ticks;
    QPushButton* m_import;
};
