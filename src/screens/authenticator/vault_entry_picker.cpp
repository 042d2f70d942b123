/*
 * Lets the user pick a vault entry to link an account to. pickVaultEntry reads the stored vault
 * text and turns it into sorted choices. If there are any, it opens a bottom sheet holding a
 * VaultEntryPickerSheet. That sheet filters its choices whenever the trimmed search text changes,
 * and shows either the list, drawn by EntryRowDelegate, or an empty state. A chosen row is stored
 * in a shared answer and dismisses the sheet; when the sheet closes, the caller gets that answer,
 * or none.
 */
#include "screens/authenticator/vault_entry_picker.h"

#include "app_localizations.h"
#include "core/l10n/localizations_holder.h"
#include "core/vault/vault_repository.h"
#include "platform/key_value_store.h"
#include "platform/platform.h"
#include "screens/authenticator/vault_entry_choices.h"
#include "ui/controls/accessible_control.h"
#include "ui/controls/empty_state.h"
#include "ui/controls/list_row_painting.h"
#include "ui/controls/search_field.h"
#include "ui/dialogs/bottom_sheet.h"
#include "ui/snack_bar/snack_bar.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

constexpr int kListHeight = 320;
constexpr int kRowHeight = 56;
constexpr int kPadding = 12;
constexpr int kIconSize = 24;
// Each list item keeps the title as its display text and the category under this role, so a chosen
// entry can be rebuilt from the item alone.
constexpr int kCategoryRole = Qt::UserRole;

QString storedVaultText()
{
    // Any exception from the repository or the store gives empty text. fromVaultText turns that
    // into no choices, so the no-entries message shows.
    try {
        // The entries as the vault tab shows them: its edits still on their way to the store land first.
        VaultRepository::instance().finishWrites();
        // A missing key also gives empty text.
        return Platform::keyValueStore().string(QStringLiteral("vault_categories")).value_or(QString());
    } catch (const std::exception&) {
        return {};
    }
}

// A row as the picker's entries looked before they became a list: the lock icon, the title over the
// grey category, each in its own font, with the marks of the current row, the pointer and the focus,
// and a thin divider under it.
class EntryRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Saving and restoring keep the antialiasing and pen changes from leaking into the next
        // row.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRect& row = option.rect;
        ListRowPainting::paintState(painter, option);
        // Rectangles are worked out left to right, then mirrored by visualRect for right-to-left
        // layouts.
        const auto placed = [&option](const QRect& leftToRight) {
            return QStyle::visualRect(option.direction, option.rect, leftToRight);
        };
        AppIcons::paint(painter,
                        placed(QRect(row.left() + kPadding, row.center().y() - kIconSize / 2, kIconSize, kIconSize)),
                        AppIcon::Lock, AppColors::primary());
        // Text starts after the padding, the icon and a second padding: 12 + 24 + 12 = 36 pixels
        // in.
        const int textLeft = row.left() + 2 * kPadding + kIconSize;
        // 8 pixels come off the top and the bottom. A 56-high row leaves 40, split into a 20-high
        // title half aligned to its bottom and a 20-high category half aligned to its top, so the
        // two lines meet at the middle.
        const QRect text(textLeft, row.top() + 8, row.right() - kPadding - textLeft, row.height() - 16);
        const QRect title(text.left(), text.top(), text.width(), text.height() / 2);
        const QRect category(text.left(), title.bottom() + 1, text.width(), text.height() - title.height());
        const Qt::Alignment leading = QStyle::visualAlignment(option.direction, Qt::AlignLeft);
        ListRowPainting::paintLine(painter, placed(title), leading | Qt::AlignBottom,
                                   AppTheme::font(TextRole::TitleSmall), AppColors::onSurface(),
                                   index.data().toString());
        ListRowPainting::paintLine(painter, placed(category), leading | Qt::AlignTop, AppTheme::font(TextRole::Caption),
                                   AppColors::onSurfaceVariant(), index.data(kCategoryRole).toString());
        ListRowPainting::paintDivider(painter, row);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Rows are at least 56 high, whatever the base hint says.
        return QStyledItemDelegate::sizeHint(option, index).expandedTo(QSize(0, kRowHeight));
    }
};

} // namespace

VaultEntryPickerSheet::VaultEntryPickerSheet(QList<VaultEntryRef> choices, QWidget* parent)
    : QWidget(parent), m_choices(std::move(choices)), m_search(new QLineEdit), m_results(new QStackedWidget),
      m_list(new QListWidget), m_noResults(new EmptyState(AppIcon::SearchOff, {}))
{
    setObjectName(QStringLiteral("vaultEntryPicker"));
    const AppLocalizations& texts = LocalizationsHolder::of(parent);
    m_search->setObjectName(QStringLiteral("vaultEntryPickerSearch"));
    m_search->setPlaceholderText(texts.vaultSearchHint());
    SearchField::decorate(m_search, &AppLocalizations::vaultSearchHint);
    // The clear button shows only when the query is more than whitespace. A change that trims to
    // the same query, such as an added trailing space, does not rebuild the list.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        const QString query = text.trimmed();
        m_search->setClearButtonEnabled(!query.isEmpty());
        if (query == m_query)
            return;
        m_query = query;
        showMatches();
    });

    m_list->setObjectName(QStringLiteral("vaultEntryPickerList"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setItemDelegate(new EntryRowDelegate(m_list));
    m_list->setMouseTracking(true);
    m_list->setMinimumHeight(kListHeight);
    AccessibleControl::nameAfter(m_list, &AppLocalizations::searchResultsLabel);
    // The entry is rebuilt from the item: its category role and its displayed title.
    const auto choose = [this](const QListWidgetItem* item) {
        emit chosen({item->data(kCategoryRole).toString(), item->text()});
    };
    connect(m_list, &QListWidget::itemActivated, this, choose);
    connect(m_list, &QListWidget::itemClicked, this, choose);
    m_results->addWidget(m_list);
    m_noResults->setObjectName(QStringLiteral("vaultEntryPickerNoResults"));
    m_noResults->setTitle(texts.searchNoResultsTitle());
    m_noResults->setSubtitle(texts.searchNoResultsSubtitle());
    m_results->addWidget(m_noResults);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(m_search);
    layout->addWidget(m_results, 1);
    // m_query starts empty, so this first fill lists every choice.
    showMatches();
    SearchField::leadInto(m_search, m_list);
}

void VaultEntryPickerSheet::showMatches()
{
    // clear deletes the old items; the matches are then added in the order of m_choices.
    m_list->clear();
    m_shown = VaultEntryChoices::matching(m_choices, m_query);
    for (const VaultEntryRef& entry : std::as_const(m_shown)) {
        auto* item = new QListWidgetItem(entry.title, m_list);
        item->setData(kCategoryRole, entry.category);
        item->setData(Qt::AccessibleDescriptionRole, entry.category);
    }
    // Index 1 is the empty state, the second page added in the constructor.
    m_results->setCurrentIndex(m_shown.isEmpty() ? 1 : 0);
}

void pickVaultEntry(QWidget* context, std::function<void(std::optional<VaultEntryRef>)> done)
{
    // The vault text is read afresh on each call.
    QList<VaultEntryRef> choices = VaultEntryChoices::fromVaultText(storedVaultText());
    const AppLocalizations& texts = LocalizationsHolder::of(context);
    // With no choices no sheet opens, and done is still called at once with none.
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
    // The answer is shared between the two connections because chosen fires before the sheet
    // closes. A sheet closed any other way leaves it empty, so done gets none.
    auto answer = std::make_shared<std::optional<VaultEntryRef>>();
    QObject::connect(picker, &VaultEntryPickerSheet::chosen, sheet, [sheet, answer](const VaultEntryRef& entry) {
        *answer = entry;
        sheet->dismiss();
    });
    QPointer<QWidget> guard(context);
    // Context is the receiver, so the connection goes when context is destroyed; the guard checks
    // it once more before done runs.
    QObject::connect(sheet, &BottomSheet::closed, context, [guard, answer, done] {
        if (guard)
            done(*answer);
    });
    sheet->open();
}
