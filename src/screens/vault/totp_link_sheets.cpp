/*
 * Builds short-lived bottom sheets on a page and reports the user's answer through a callback.
 * Each sheet is filled with widgets and wired through answerOnClose: a button or list item stores
 * its value in shared state and dismisses the sheet, and the sheet's closed signal then passes
 * that value, or nullopt when none was stored, to the caller. Every connection uses the sheet as
 * its context, so the connections end when the sheet does.
 */
#include "screens/vault/totp_link_sheets.h"

#include "app_localizations.h"
#include "core/l10n/localizations_holder.h"
#include "ui/controls/accessible_control.h"
#include "ui/controls/empty_state.h"
#include "ui/controls/mnemonic_text.h"
#include "ui/controls/search_field.h"
#include "ui/dialogs/bottom_sheet.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/widget_styles.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace {

// Calls `answer` once: with the value given to the returned setter before the sheet closed, or
// with nothing when it closed without one.
template <typename T>
std::function<void(T)> answerOnClose(BottomSheet* sheet, const std::function<void(std::optional<T>)>& answer)
{
    // Shared ownership lets the closed handler and the returned setter use the same slot after
    // this function returns.
    auto value = std::make_shared<std::optional<T>>();
    // The answer is given on close, not at the moment of choice, so a sheet dismissed in any other
    // way still answers, with an empty optional.
    QObject::connect(sheet, &BottomSheet::closed, sheet, [value, answer] { answer(*value); });
    return [sheet, value](T chosen) {
        *value = std::move(chosen);
        // The value is stored before dismissing, so it is already set by the time closed fires.
        sheet->dismiss();
    };
}

QPushButton* choiceButton(AppIcon icon, const QString& text, const char* name)
{
    auto* button = new QPushButton(AppIcons::icon(icon, AppColors::primary()), MnemonicText::literal(text));
    button->setObjectName(QLatin1String(name));
    button->setFlat(true);
    // Every choice button gets the same flat row look and a primary-coloured icon.
    WidgetStyles::setChoiceRow(button);
    return button;
}

} // namespace

namespace TotpLinkSheets {

void chooseLinkAction(QWidget* page, const std::function<void(std::optional<VaultEntryTotpLinks::Choice>)>& chosen)
{
    using Choice = VaultEntryTotpLinks::Choice;
    const AppLocalizations& texts = LocalizationsHolder::of(page);
    auto* sheet = new BottomSheet(page);
    sheet->setObjectName(QStringLiteral("vaultTotpChoiceSheet"));
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* attach = choiceButton(AppIcon::Link, texts.totpVaultAttach(), "vaultTotpAttachChoice");
    auto* create = choiceButton(AppIcon::AddLink, texts.totpVaultCreateLink(), "vaultTotpCreateChoice");
    layout->addWidget(attach);
    layout->addWidget(create);
    sheet->setContent(content);
    // The setter is created before the buttons are wired, and each button's click stores its own
    // Choice through it.
    const auto choose = answerOnClose<Choice>(sheet, chosen);
    QObject::connect(attach, &QPushButton::clicked, sheet, [choose] { choose(Choice::Attach); });
    QObject::connect(create, &QPushButton::clicked, sheet, [choose] { choose(Choice::Create); });
    sheet->open();
}

void pickAccount(QWidget* page, const QList<TotpItem>& accounts,
                 const std::function<void(std::optional<QString> id)>& picked)
{
    const AppLocalizations& texts = LocalizationsHolder::of(page);
    // The picker sheet is titled with the attach text, the same text as the first button of the
    // choice sheet.
    auto* sheet = new BottomSheet(page, texts.totpVaultAttach());
    sheet->setObjectName(QStringLiteral("vaultTotpPickerSheet"));
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* search = new QLineEdit;
    search->setObjectName(QStringLiteral("vaultTotpPickerSearch"));
    search->setPlaceholderText(texts.totpSearchHint());
    SearchField::decorate(search, &AppLocalizations::totpSearchHint);
    search->setClearButtonEnabled(true);
    // The clear action is found by its object name to localize its tooltip; nothing changes when
    // it is missing.
    if (auto* clear = search->findChild<QAction*>(QStringLiteral("_q_qlineeditclearaction")))
        clear->setToolTip(texts.vaultClearSearchTooltip());
    auto* list = new QListWidget;
    list->setObjectName(QStringLiteral("vaultTotpPickerList"));
    AccessibleControl::nameAfter(list, &AppLocalizations::searchResultsLabel);
    auto* noResults = new EmptyState(AppIcon::SearchOff, texts.searchNoResultsTitle(), texts.searchNoResultsSubtitle());
    layout->addWidget(search);
    layout->addWidget(list);
    layout->addWidget(noResults);
    sheet->setContent(content);
    sheet->setInitialFocus(search);

    // The lambda copies accounts, so it works on its own list after the caller's list has gone.
    // Each item keeps the account id in Qt::UserRole, which pick reads back.
    auto fill = [list, noResults, accounts](const QString& query) {
        list->clear();
        for (const TotpItem& account : VaultEntryTotpLinks::filterAccounts(accounts, query)) {
            auto* item =
                new QListWidgetItem(AppIcons::icon(AppIcon::Shield, AppColors::primary()), account.displayName(), list);
            item->setData(Qt::UserRole, account.id);
        }
        // Either the list or the empty state is visible, depending on whether any account matched.
        list->setVisible(list->count() > 0);
        noResults->setVisible(list->count() == 0);
    };
    // The sheet opens already filled, using an empty query.
    fill(QString());
    // The query is trimmed before filtering, so surrounding spaces do not narrow the list.
    QObject::connect(search, &QLineEdit::textChanged, list, [fill](const QString& text) { fill(text.trimmed()); });
    SearchField::leadInto(search, list);
    const auto choose = answerOnClose<QString>(sheet, picked);
    // A click can trigger both itemClicked and itemActivated; both store the same id through
    // choose.
    auto pick = [choose](QListWidgetItem* item) { choose(item->data(Qt::UserRole).toString()); };
    QObject::connect(list, &QListWidget::itemActivated, sheet, pick);
    QObject::connect(list, &QListWidget::itemClicked, sheet, pick);
    sheet->open();
}

} // namespace TotpLinkSheets
