/*
 * Lets the user pick the category an entry moves to from a list filtered by a search field. Each
 * change to the trimmed query rebuilds the list through VaultEntryOperations::filterCategoryNames;
 * when nothing matches, the empty state shows in the list's place. A click, an activation or an
 * activating key on the list all reach choose(), which records the name and accepts the dialog.
 * The accepted signal then emits categoryChosen with the recorded name.
 */
#include "screens/vault/move_entry_category_picker.h"

#include "app_localizations.h"
#include "core/l10n/localizations_holder.h"
#include "core/links/vault_entry_operations.h"
#include "ui/controls/accessible_control.h"
#include "ui/controls/activation.h"
#include "ui/controls/empty_state.h"
#include "ui/controls/search_field.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QVBoxLayout>

MoveEntryCategoryPicker::MoveEntryCategoryPicker(QWidget* parent, QStringList categoryNames)
    : DialogCard(parent), m_categoryNames(std::move(categoryNames)), m_search(new QLineEdit), m_list(new QListWidget),
      m_noResults(new EmptyState(AppIcon::SearchOff, QString()))
{
    setObjectName(QStringLiteral("vaultMoveEntryPicker"));
    // The texts come from the localizations of the parent widget.
    const AppLocalizations& texts = LocalizationsHolder::of(parent);
    setTitle(texts.vaultMoveEntryTitle());
    m_search->setObjectName(QStringLiteral("vaultMoveEntrySearch"));
    m_search->setPlaceholderText(texts.vaultMoveEntrySearchHint());
    SearchField::decorate(m_search, &AppLocalizations::vaultMoveEntrySearchHint);
    m_search->setClearButtonEnabled(true);
    // The line edit's built-in clear action is looked up by its object name so its tooltip can be
    // localized; if it is not found, the tooltip is left as it was.
    if (auto* clear = m_search->findChild<QAction*>(QStringLiteral("_q_qlineeditclearaction")))
        clear->setToolTip(texts.vaultClearSearchTooltip());
    m_list->setObjectName(QStringLiteral("vaultMoveEntryList"));
    m_list->setFrameShape(QFrame::NoFrame);
    AccessibleControl::nameAfter(m_list, &AppLocalizations::vaultMoveEntryTitle);
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The list is capped at two fifths of the primary screen's available height (432 pixels on an
    // available height of 1080), or at 320 pixels when no screen is reported.
    m_list->setMaximumHeight(screen ? screen->availableGeometry().height() * 2 / 5 : 320);
    m_noResults->setTitle(texts.searchNoResultsTitle());
    m_noResults->setSubtitle(texts.searchNoResultsSubtitle());

    auto* content = new QWidget;
    content->setMinimumWidth(320);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_search);
    layout->addWidget(m_list);
    layout->addWidget(m_noResults);
    setContent(content);
    addAction(texts.commonCancel(), ActionRole::Reject, QStringLiteral("vaultMoveEntryCancel"));
    setInitialFocus(m_search);

    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        const QString trimmed = text.trimmed();
        // Only a change in the trimmed query rebuilds the list, so typing a trailing space leaves
        // the list and its current item untouched.
        if (trimmed == m_searchQuery)
            return;
        m_searchQuery = trimmed;
        updateList();
    });
    // Both activation and click go to choose(), which lets only the first one of a pair count.
    connect(m_list, &QListWidget::itemActivated, this, &MoveEntryCategoryPicker::choose);
    connect(m_list, &QListWidget::itemClicked, this, &MoveEntryCategoryPicker::choose);
    // The list makes the item it lands on by Tab current without selecting it, which left it unmarked.
    connect(m_list, &QListWidget::currentItemChanged, this, [](QListWidgetItem* current) {
        if (current)
            current->setSelected(true);
    });
    // The filter catches activating keys on the list before the list handles them itself.
    m_list->installEventFilter(this);
    SearchField::leadInto(m_search, m_list);
    // The name is emitted only after accept(), from the value choose() stored.
    connect(this, &DialogCard::accepted, this, [this] { emit categoryChosen(m_chosen); });
    // The first fill runs with an empty query.
    updateList();
}

void MoveEntryCategoryPicker::choose(const QListWidgetItem* item)
{
    // A click may activate an item as well; the dialog answers once.
    if (!m_chosen.isEmpty())
        return;
    m_chosen = item->text();
    accept();
}

bool MoveEntryCategoryPicker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress &&
        Activation::byKey(static_cast<const QKeyEvent*>(event))) {
        // The key is consumed even when there is no current item, so the list never acts on it
        // itself.
        if (const QListWidgetItem* item = m_list->currentItem())
            choose(item);
        return true;
    }
    return DialogCard::eventFilter(watched, event);
}

void MoveEntryCategoryPicker::updateList()
{
    m_list->clear();
    // The full name list is filtered again from scratch on each query; m_categoryNames itself is
    // never changed.
    const QStringList names = VaultEntryOperations::filterCategoryNames(m_categoryNames, m_searchQuery);
    m_list->addItems(names);
    m_list->setVisible(!names.isEmpty());
    m_noResults->setVisible(names.isEmpty());
}
