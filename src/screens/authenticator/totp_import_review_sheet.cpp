/*
 * Builds one ticked checkbox row per draft, in the order given, each showing a title and a line of
 * code settings, plus a button that emits the ticked drafts. m_ticks is filled in step with
 * m_accounts, so a tick's position is its account's position; selectedAccounts() relies on this.
 */
#include "screens/authenticator/totp_import_review_sheet.h"

#include "app_localizations.h"
#include "core/l10n/localizations_holder.h"
#include "ui/controls/text_label.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_theme.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TotpImportReviewSheet::TotpImportReviewSheet(QList<TotpAccountDraft> accounts, QWidget* parent)
    : QWidget(parent), m_accounts(std::move(accounts)), m_import(new QPushButton)
{
    setObjectName(QStringLiteral("totpImportReviewSheet"));
    const AppLocalizations& texts = LocalizationsHolder::of(parent);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* subtitle = new TextLabel(texts.totpImportReviewSubtitle(), TextRole::Body, AppColors::onSurfaceVariant());
    layout->addWidget(subtitle);
    for (const TotpAccountDraft& account : m_accounts) {
        auto* tick = new QCheckBox;
        tick->setObjectName(QStringLiteral("totpImportReviewTick"));
        tick->setChecked(true);
        // The checkbox has no text of its own, so the row title names it for accessibility tools.
        tick->setAccessibleName(rowTitle(account));
        auto* names = new QVBoxLayout;
        names->setSpacing(0);
        names->addWidget(new TextLabel(rowTitle(account), TextRole::BodyStrong, AppColors::onSurface()));
        names->addWidget(new TextLabel(rowSubtitle(account), TextRole::Caption, AppColors::onSurfaceVariant()));
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(tick, 0, Qt::AlignVCenter);
        row->addLayout(names, 1);
        layout->addLayout(row);
        m_ticks.append(tick);
    }
    m_import->setObjectName(QStringLiteral("totpImportSelected"));
    m_import->setText(texts.totpImportSelected());
    AppTheme::setButtonVariant(m_import, ButtonVariant::Filled);
    m_import->setMinimumHeight(48);
    layout->addSpacing(8);
    layout->addWidget(m_import);
    connect(m_import, &QPushButton::clicked, this, [this] { emit importRequested(selectedAccounts()); });
}

QString TotpImportReviewSheet::rowTitle(const TotpAccountDraft& account)
{
    QStringList parts;
    for (const QString& part : {account.issuer, account.label}) {
        if (!part.isEmpty())
            parts.append(part);
    }
    // Example: issuer "Mail" with label "me" gives "Mail — me"; "Mail" with an empty label gives
    // "Mail"; both empty give "TOTP".
    return parts.isEmpty() ? QStringLiteral("TOTP") : parts.join(QStringLiteral(" — "));
}

QString TotpImportReviewSheet::rowSubtitle(const TotpAccountDraft& account)
{
    // The algorithm is shown as stored: SHA256, 8 digits and 60 seconds give "SHA256 · 8 digits ·
    // 60s".
    return QStringLiteral("%1 · %2 digits · %3s").arg(account.algorithm).arg(account.digits).arg(account.period);
}

QList<TotpAccountDraft> TotpImportReviewSheet::selectedAccounts() const
{
    QList<TotpAccountDraft> selected;
    for (qsizetype index = 0; index < m_accounts.size(); ++index) {
        // Keeps the drafts in their original order. With nothing ticked, the list is empty, and
        // the importer then adds nothing.
        if (m_ticks[index]->isChecked())
            selected.append(m_accounts[index]);
    }
    return selected;
}
