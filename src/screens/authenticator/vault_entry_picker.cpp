#include "screens/authenticator/vault_entry_picker.h"

#include "app_localizations.h"
#include "core/l10n/localizations_holder.h"
#include "platform/key_value_store.h"
#include "platform/platform.h"
#include "screens/authenticator/vault_entry_choices.h"
#include "ui/controls/accessible_control.h"
#include "ui/controls/empty_state.h"
#include "ui/controls/list_row.h"
#include "ui/controls/search_field.h"
#include "ui/dialogs/bottom_sheet.h"
#include "ui/layout/layout_emptying.h"
#include "ui/snack_bar/snack_bar.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/widget_styles.h"

#include <QAction>
#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr int kListHeight = 320;

QString storedVaultText()
{
    try {
        return Platform::keyValueStore().string(QStringLiteral("vault_categories")).value_or(QString());
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace

VaultEntryPickerSheet::VaultEntryPickerSheet(QList<VaultEntryRef> choices, QWidget* parent)
    : QWidget(parent), m_choices(std::move(choices)), m_search(new QLineEdit), m_results(new QStackedWidget),
      m_list(new QWidget), m_rows(new QVBoxLayout(m_list)), m_noResults(new EmptyState(AppIcon::SearchOff, {}))
{
    setObjectName(QStringLiteral("vaultEntryPicker"));
    const AppLocalizations& texts = LocalizationsHolder::of(parent);
    m_search->setObjectName(QStringLiteral("vaultEntryPickerSearch"));
    m_search->setPlaceholderText(texts.vaultSearchHint());
    SearchField::decorate(m_search, &AppLocalizations::vaultSearchHint);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        const QString query = text.trimmed();
        m_search->setClearButtonEnabled(!query.isEmpty());
        if (query == m_query)
            return;
        m_query = query;
        showMatches();
    });

    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(m_list);
    AccessibleControl::markRegion(scroll, &AppLocalizations::totpSelectVaultEntry);
    scroll->setMinimumHeight(kListHeight);
    m_results->addWidget(scroll);
    m_noResults->setObjectName(QStringLiteral("vaultEntryPickerNoResults"));
    m_noResults->setTitle(texts.searchNoResultsTitle());
    m_noResults->setSubtitle(texts.searchNoResultsSubtitle());
    m_results->addWidget(m_noResults);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(m_search);
    layout->addWidget(m_results, 1);
    showMatches();
}

void VaultEntryPickerSheet::showMatches()
{
    emptyLayout(m_rows, EmptiedWidgets::Deleted);
    m_shown = VaultEntryChoices::matching(m_choices, m_query);
    for (qsizetype index = 0; index < m_shown.size(); ++index) {
        if (index > 0) {
            auto* divider = new QFrame;
            divider->setFrameShape(QFrame::HLine);
            WidgetStyles::setDivider(divider);
            m_rows->addWidget(divider);
        }
        const VaultEntryRef entry = m_shown[index];
        auto* row = new ListRow(entry.title, entry.category);
        row->setObjectName(QStringLiteral("vaultEntryPickerRow"));
        row->setLeadingIcon(AppIcon::Lock, AppColors::primary());
        row->setClickable(true);
        connect(row, &ListRow::clicked, this, [this, entry] { emit chosen(entry); });
        m_rows->addWidget(row);
    }
    m_rows->addStretch(1);
    m_results->setCurrentIndex(m_shown.isEmpty() ? 1 : 0);
}

void pickVaultEntry(QWidget* context, std::function<void(std::optional<VaultEntryRef>)> done)
{
    QList<VaultEntryRef> choices = VaultEntryChoices::fromVaultText(storedVaultText());
    const AppLocalizations& texts = LocalizationsHolder::of(context);
    if (choices.isEmpty()) {
        SnackBar::show(context, texts.totpNoVaultEntries());
        done(std::nullopt);
        return;
    }
    VaultEntryChoices::sort(choices);
    auto* sheet = new BottomSheet(context, texts.totpSelectVaultEntry());
    auto* picker = new VaultEntryPickerSheet(std::move(choices), context);
    sheet->setContent(picker);
    sheet->setInitialFocus(picker->searchField());
    auto answer = std::make_shared<std::optional<VaultEntryRef>>();
    QObject::connect(picker, &VaultEntryPickerSheet::chosen, sheet, [sheet, answer](const VaultEntryRef& entry) {
        *answer = entry;
        sheet->dismiss();
    });
    QPointer<QWidget> guard(context);
    QObject::connect(sheet, &BottomSheet::closed, context, [guard, answer, done] {
        if (guard)
            done(*answer);
    });
    sheet->open();
}
