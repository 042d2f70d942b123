/*
 * Builds the new-category prompt: one name field with Cancel and Create, a guard that lets the
 * dialog close only when the trimmed name is not empty, and an emit of that trimmed name on
 * acceptance.
 */
#include "screens/vault/add_category_dialog.h"

#include "app_localizations.h"
#include "core/l10n/localizations_holder.h"
#include "ui/controls/accessible_control.h"

#include <QLineEdit>

AddCategoryDialog::AddCategoryDialog(QWidget* parent) : DialogCard(parent), m_name(new QLineEdit)
{
    setObjectName(QStringLiteral("vaultAddCategoryDialog"));
    const AppLocalizations& texts = LocalizationsHolder::of(parent);
    setTitle(texts.vaultAddCategoryCta());
    m_name->setObjectName(QStringLiteral("vaultCategoryNameField"));
    m_name->setPlaceholderText(texts.vaultCategoryNameHint());
    AccessibleControl::nameAfter(m_name, &AppLocalizations::vaultCategoryNameHint);
    m_name->setMinimumWidth(280);
    setContent(m_name);
    addAction(texts.commonCancel(), ActionRole::Reject, QStringLiteral("vaultAddCategoryCancel"));
    addAction(texts.commonCreate(), ActionRole::Accept, QStringLiteral("vaultAddCategoryCreate"));
    setInitialFocus(m_name);
    setAcceptGuard([this] { return !m_name->text().trimmed().isEmpty(); });
    // Trimmed as in the guard, so "  Work " is accepted and emitted as "Work".
    connect(this, &DialogCard::accepted, this, [this] { emit nameChosen(m_name->text().trimmed()); });
}
