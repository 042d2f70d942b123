/*
 * The vault tab page builds the title bar chip and lock button, the search field, the add-category
 * button and a stack holding the category list and a no-results state, and it is the
 * VaultListSource the list reads. While a search runs, every position the list asks for is mapped
 * through m_hits to a stored category and entry; otherwise positions are the stored ones. A
 * categoriesChanged signal from the state refreshes the search, drops folds of vanished
 * categories, filters again and reloads the list. Card and row callbacks capture category names
 * and entry uids rather than positions, so they still point at the right data after a reorder.
 * Questions that need a dialog wait in m_heldQuestions while the page is hidden or closing, and
 * are asked when it shows again.
 */
#include "screens/vault/vault_page.h"

#include "app_localizations.h"
#include "core/l10n/localizations_holder.h"
#include "core/lock/lock_service.h"
#include "core/vault/open_edits.h"
#include "core/vault/vault_repository.h"
#include "screens/account/logout_utils.h"
#include "screens/authenticator/authenticator_routes.h"
#include "screens/authenticator/totp_focus_request.h"
#include "screens/vault/add_category_dialog.h"
#include "screens/vault/category_section.h"
#include "screens/vault/move_entry_category_picker.h"
#include "screens/vault/tap_to_edit_text.h"
#include "screens/vault/totp_link_sheets.h"
#include "screens/vault/vault_entry_item.h"
#include "screens/vault/vault_header.h"
#include "screens/vault/vault_notice_text.h"
#include "ui/controls/accessible_control.h"
#include "ui/controls/empty_state.h"
#include "ui/controls/icon_button.h"
#include "ui/controls/search_field.h"
#include "ui/controls/text_label.h"
#include "ui/dialogs/confirm_dialog.h"
#include "ui/layout/breakpoint.h"
#include "ui/snack_bar/snack_bar.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/widget_styles.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

namespace {

constexpr int kSearchMaxWidth = 600;

} // namespace

VaultPage::VaultPage(TabNavigation::Navigate onNavigate,
                     TabNavigation::RegisterTabSelectedCallback registerTabSelectedCallback, QWidget* parent)
    : TabPage(TabNavigation::kVault, &AppLocalizations::vaultTitle, onNavigate, LogoutUtils::actionFor(this), parent),
      m_onNavigate(std::move(onNavigate)), m_state(VaultRepository::instance()), m_entryOperations(m_state),
      m_categoryOperations(m_state), m_totpLinks(m_state), m_breakpoint(new Breakpoint(this)),
      m_header(new VaultHeader(false)), m_statusChip(new TextLabel(TextRole::Label, AppColors::onSurfaceVariant())),
      m_lockButton(new IconButton(AppIcon::Lock, QString(), QStringLiteral("vaultLockButton"))),
      m_searchField(new QLineEdit), m_addCategoryButton(new QPushButton), m_content(new QStackedWidget),
      m_list(new VaultListView(*this)), m_noResults(new EmptyState(AppIcon::SearchOff, QString()))
{
    setObjectName(QStringLiteral("vaultPage"));
    // The entries' rows are its items, grouped by category.
    AccessibleControl::setRole(m_list, QAccessible::List);
    AccessibleControl::nameAfter(m_list, &AppLocalizations::vaultTitle);

    m_statusChip->setObjectName(QStringLiteral("vaultStatusChip"));
    WidgetStyles::setChip(m_statusChip, WidgetStyles::Chip::Status, AppColors::surfaceVariant());
    // The chip goes in at index 1 of the title bar's layout, after its first item; the lock button
    // closes the row.
    titleBarLayout()->insertWidget(1, m_statusChip, 0, Qt::AlignVCenter);
    titleBarLayout()->addWidget(m_lockButton);

    m_searchField->setObjectName(QStringLiteral("vaultSearchField"));
    SearchField::decorate(m_searchField, &AppLocalizations::vaultSearchHint);
    SearchField::paintGround(m_searchField, AppColors::pageBackground());
    m_searchField->setClearButtonEnabled(true);
    m_searchField->setMinimumHeight(40);
    m_addCategoryButton->setObjectName(QStringLiteral("vaultAddCategoryButton"));
    m_addCategoryButton->setIcon(AppIcons::icon(AppIcon::Add, AppColors::onPrimary()));
    AppTheme::setButtonVariant(m_addCategoryButton, ButtonVariant::Filled);
    m_noResults->setObjectName(QStringLiteral("vaultNoResults"));

    // The field takes the width up to its maximum; the stretches around it centre it.
    auto* searchLine = new QHBoxLayout;
    searchLine->addStretch(1);
    // With a stretch factor of 1000 against 1 on each side, the field takes nearly all spare width
    // until its maximum stops it.
    searchLine->addWidget(m_searchField, 1000);
    searchLine->addStretch(1);
    auto* searchArea = new QVBoxLayout;
    searchArea->setSpacing(12);
    searchArea->addLayout(searchLine);
    searchArea->addWidget(m_addCategoryButton, 0, Qt::AlignHCenter);
    // The list is the stack's first page and the no-results state its second; showShown switches
    // between them.
    m_content->addWidget(m_list);
    m_content->addWidget(m_noResults);
    contentLayout()->setSpacing(16);
    contentLayout()->addWidget(m_header);
    contentLayout()->addLayout(searchArea);
    contentLayout()->addWidget(m_content, 1);

    // Tab from the add button leads into the list's first card.
    m_list->setFocusPredecessor(m_addCategoryButton);
    connect(m_searchField, &QLineEdit::textChanged, this, &VaultPage::setSearchQuery);
    connect(m_addCategoryButton, &QPushButton::clicked, this, &VaultPage::addNewCategory);
    connect(m_lockButton, &QToolButton::clicked, this, [] { LockService::lockApp(); });
    // The window answers while a large vault is stored: an edit shows at once and lands behind it.
    m_state.setWritesInBackground(true);
    m_entryOperations.setConfirmSaveAgain(confirmSaveAgain());
    connect(&m_state, &VaultTabState::categoriesChanged, this, &VaultPage::onCategoriesChanged);
    connect(&m_state, &VaultTabState::notice, this, &VaultPage::showNotice);
    connect(this, &TabPage::tabSelected, &m_state, &VaultTabState::onTabVisible);
    connect(m_breakpoint, &Breakpoint::wideChanged, this, &VaultPage::arrange);
    connect(&OpenEdits::instance(), &OpenEdits::commitRequested, m_list, &VaultListView::commitOpenEdits);
    connect(&OpenEdits::instance(), &OpenEdits::askRequested, this, &VaultPage::askHeldQuestions);
    // On lock, every row's revealed password and open password editor go.
    LockService::listenToLockState(this, [this](bool locked) {
        if (locked)
            m_list->concealSecrets();
    });

    // The connections above come before load(), so whatever the load signals already reaches this
    // page.
    arrange(m_breakpoint->isWide());
    retranslate();
    m_state.load();
    registerForTabSelection(registerTabSelectedCallback);
}

VaultPage::~VaultPage()
{
    // The list asks this page for its data until it is gone, so it goes while the page is whole.
    m_closing = true;
    // m_closing is set first, so a question arriving while the list goes is held in
    // m_heldQuestions rather than opened.
    delete m_list;
}

qsizetype VaultPage::categoryCount() const
{
    // During a search the hits count, not the stored categories.
    return m_hits ? m_hits->size() : m_state.categories().size();
}

const VaultCategory& VaultPage::shownCategory(qsizetype category) const
{
    // For example, with hits [{category 3, entries [0, 2]}], shown category 0 is stored category
    // 3, and its shown entry 1 is stored entry 2.
    return m_state.categories().at(m_hits ? m_hits->at(category).category : category);
}

const VaultEntry& VaultPage::shownEntry(qsizetype category, qsizetype entry) const
{
    return shownCategory(category).entries.at(m_hits ? m_hits->at(category).entries.at(entry) : entry);
}

qsizetype VaultPage::entryCount(qsizetype category) const
{
    return m_hits ? m_hits->at(category).entries.size() : shownCategory(category).entries.size();
}

bool VaultPage::isExpanded(qsizetype category) const
{
    // Folds are kept by category name, so a fold follows its card through reorders.
    return !m_folded.contains(shownCategory(category).name);
}

QString VaultPage::categoryKey(qsizetype category) const
{
    return shownCategory(category).name;
}

quint64 VaultPage::entryKey(qsizetype category, qsizetype entry) const
{
    // The uid names the row across changes, so a row with live state keeps its widget when its
    // entry moves.
    return shownEntry(category, entry).uid();
}

void VaultPage::bindSection(CategorySection* section, qsizetype category)
{
    const QString name = shownCategory(category).name;
    // A search hides adding entries and deleting the category and offers anchoring instead; each
    // callback captures the name, not the position.
    CategorySection::Card card{
        .categoryName = name,
        .entryCount = entryCount(category),
        .isSearchMode = m_isSearchMode,
        .canAddEntry = !m_isSearchMode,
        .canDeleteCategory = !m_isSearchMode,
        .canAnchor = m_isSearchMode,
        .isExpanded = isExpanded(category),
        .onAnchor = {},
        .onRename = [this, name](const QString& newName) { renameCategory(name, newName); },
        .onAddEntry = [this, name] { addEntry(name); },
        .onDeleteCategory = [this, name] { deleteCategory(name); },
        .onToggleExpanded = [this, name] { toggleExpanded(name); },
    };
    // onAnchor stays empty outside search mode.
    if (m_isSearchMode)
        card.onAnchor = [this, name] { anchorCategory(name); };
    section->setCard(std::move(card));
}

void VaultPage::bindEntry(VaultEntryItem* item, qsizetype category, qsizetype entry)
{
    const VaultEntry& shown = shownEntry(category, entry);
    const quint64 uid = shown.uid();
    VaultEntryItem::Actions actions{
        .onUpdate = [this, uid](const VaultEntryChange& change,
                                const VaultEntryItem::Answer& answered) { updateEntry(uid, change, answered); },
        .onDelete = [this, uid] { deleteEntry(uid); },
        .onMove = {},
        .onCopyTotpCode = [this, uid] { m_totpLinks.copyEntryTotpCode(uid); },
        .onManageTotp = [this, uid] { m_totpLinks.manageEntryTotp(uid, totpSteps()); },
        .readWhole = [this, uid](const QString& key) -> std::optional<QString> {
            const VaultEntry* stored = m_state.entry(uid);
            return stored ? std::optional<QString>(stored->value(key)) : std::nullopt;
        },
    };
    // Moving is offered only when another category exists to move to.
    if (m_state.categories().size() > 1)
        actions.onMove = [this, uid] { moveEntry(uid); };
    item->setActions(std::move(actions));
    item->setWide(m_breakpoint->isWide());
    // An imported title or description can be megabytes long, of which the row shows a line.
    constexpr qsizetype kShown = TapToEditText::kShownCharacters;
    item->setEntry({shown.valuePrefix(VaultEntry::kTitle, kShown), shown.password(),
                    shown.valuePrefix(VaultEntry::kDescription, kShown), !shown.totpId().isEmpty()});
    // Only the row just made by addEntry opens its title editor, until that call's timer clears
    // m_autoEditUid.
    item->setAutoEditTitle(m_autoEditUid == uid);
}

void VaultPage::reorder(int column, qsizetype from, qsizetype to)
{
    // In search mode, positions are hits and not the stored order, so a drop there changes
    // nothing.
    if (m_isSearchMode)
        return;
    // -1 is the single list; column 0 goes to moveInEvenColumn and column 1 to moveInOddColumn,
    // with from and to counting cards of that column.
    if (column < 0)
        m_categoryOperations.moveInList(from, to);
    else if (column == 0)
        m_categoryOperations.moveInEvenColumn(from, to);
    else
        m_categoryOperations.moveInOddColumn(from, to);
}

void VaultPage::onCategoriesChanged()
{
    // The search gets the new categories before filtering again, and folds are pruned before
    // showShown reloads, so the list is bound once against consistent data.
    m_search.setCategories(m_state.categories());
    // A fold whose category is gone is dropped, so a later category of the same name starts
    // unfolded.
    m_folded.removeIf([this](const QString& name) { return !m_state.category(name); });
    m_header->setLoggedIn(m_state.isLoggedIn());
    retranslate();
    m_hits = m_search.filter(m_searchQuery);
    showShown();
    // Ready before the next key, as a rule, and prepared off the window's thread, which the frame
    // that shows the change needs. The first categories are prepared while the first frame is made:
    // the keyboard is in the search after the unlock, and a key typed at once would otherwise find
    // the texts unprepared and prepare them on the window's thread.
    m_search.prepareInBackground(this);
}

void VaultPage::setSearchQuery(const QString& query)
{
    m_searchQuery = query;
    // A query of only spaces is not search mode, yet it is still kept and filtered as typed.
    const bool searchMode = !query.trimmed().isEmpty();
    if (searchMode != m_isSearchMode) {
        // Entering or leaving a search shows the cards afresh: unfolded, from the top.
        m_isSearchMode = searchMode;
        m_folded.clear();
        m_list->verticalScrollBar()->setValue(0);
    }
    m_hits = m_search.filter(m_searchQuery);
    // The list takes the height that the add button leaves or needs before the reload lays it out,
    // so that the first key of a search lays the list out once, not again for its new height.
    m_list->holdLayoutDuring([this] {
        m_addCategoryButton->setHidden(m_isSearchMode);
        contentLayout()->activate();
    });
    showShown();
}

void VaultPage::showShown()
{
    // No results are shown only for a non-empty query; an empty vault with no query still shows
    // the empty list.
    const bool noResults = categoryCount() == 0 && !m_searchQuery.isEmpty();
    m_content->setCurrentWidget(noResults ? static_cast<QWidget*>(m_noResults) : m_list);
    m_list->reload();
}

void VaultPage::arrange(bool wide)
{
    // Wide shows the title bar and hides the header; narrow the reverse.
    titleBar()->setVisible(wide);
    m_header->setVisible(!wide);
    // Wide caps the field at 600 pixels, which the stretches then centre; narrow lets it take the
    // whole line.
    m_searchField->setMaximumWidth(wide ? kSearchMaxWidth : QWIDGETSIZE_MAX);
    m_searchField->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_list->setWide(wide);
    // The list asks for two columns whenever the page is wide.
    m_list->setTwoColumns(wide);
    retranslate();
}

void VaultPage::retranslate()
{
    const AppLocalizations& texts = LocalizationsHolder::of(this);
    const bool wide = m_breakpoint->isWide();
    m_statusChip->setText(m_state.isLoggedIn() ? texts.vaultStatusEncryptedSynced() : texts.vaultStatusEncrypted());
    m_lockButton->setToolTipText(texts.lockVault());
    m_searchField->setPlaceholderText(texts.vaultSearchHint());
    // The clear button's action is found by QLineEdit's internal object name; if it is not there,
    // its tooltip is left as it was.
    if (auto* clear = m_searchField->findChild<QAction*>(QStringLiteral("_q_qlineeditclearaction")))
        clear->setToolTip(texts.vaultClearSearchTooltip());
    m_addCategoryButton->setText(wide ? texts.vaultAddCategoryCta() : texts.vaultAddCategoryCtaMobile());
    m_noResults->setTitle(texts.searchNoResultsTitle());
    m_noResults->setSubtitle(texts.searchNoResultsSubtitle());
}

void VaultPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    TabPage::changeEvent(event);
}

void VaultPage::hideEvent(QHideEvent* event)
{
    // Nothing decrypted stays in a page the user cannot see: another tab, the lock, the quick
    // search or a window gone from the screen covers it. What was typed is stored first; a password
    // typed over a stored one waits, sealed, for its question until the page is back.
    if (!event->spontaneous()) {
        // Commit before conceal: concealing closes password editors, so what they hold is stored
        // first. Hides the window system sends on its own are passed by.
        m_list->commitOpenEdits();
        m_list->concealSecrets();
    }
    TabPage::hideEvent(event);
}

void VaultPage::showEvent(QShowEvent* event)
{
    TabPage::showEvent(event);
    // Deferred one turn, and visibility checked again, since the page may hide before the turn
    // comes.
    QTimer::singleShot(0, this, [this] {
        if (isVisible())
            askHeldQuestions();
    });
    // A question that waited when the lock took the last page (or the app ended) is asked again,
    // over the page once it is on screen.
    if (!m_setAsideAsked)
        QTimer::singleShot(0, this, &VaultPage::askSetAsideQuestions);
    // The tab frame is made anew at every unlock, with this tab in front: the keyboard starts in
    // the search, so typing searches at once.
    if (std::exchange(m_shownBefore, true))
        return;
    // std::exchange returns the old flag and sets it, so only the first show puts the keyboard in
    // the search.
    m_searchField->setFocus(Qt::OtherFocusReason);
}

void VaultPage::askSetAsideQuestions()
{
    // If askAgainSetAside reports false, m_setAsideAsked stays false and the next show tries
    // again.
    if (!m_setAsideAsked && isVisible())
        m_setAsideAsked = m_entryOperations.askAgainSetAside(confirmPasswordChange());
}

void VaultPage::showNotice(const VaultNotice& notice)
{
    VaultNoticeText::show(this, notice);
}

void VaultPage::addNewCategory()
{
    auto* dialog = new AddCategoryDialog(this);
    connect(dialog, &AddCategoryDialog::nameChosen, this,
            [this](const QString& name) { m_categoryOperations.addCategory(name); });
    dialog->open();
}

void VaultPage::addEntry(const QString& category)
{
    // Without a uid nothing was added, and the list is left as it is.
    const std::optional<quint64> uid =
        m_entryOperations.addEntry(category, LocalizationsHolder::of(this).vaultNewEntryTitle());
    if (!uid)
        return;
    m_autoEditUid = uid;
    // Each shown card of that name scrolls its first row into view, so it has a widget when the
    // reload binds it.
    for (qsizetype shown = 0; shown < categoryCount(); ++shown) {
        if (shownCategory(shown).name == category)
            m_list->revealEntry(shown, 0);
    }
    m_list->reload();
    // The new row opens its title editor once; later rebuilds leave it be.
    QTimer::singleShot(0, this, [this, uid] {
        if (m_autoEditUid == uid)
            m_autoEditUid.reset();
    });
}

void VaultPage::updateEntry(quint64 uid, const VaultEntryChange& change, const std::function<void(bool)>& answered)
{
    // The confirm step lets the operation ask before a stored password is replaced.
    m_entryOperations.updateEntry(uid, change, confirmPasswordChange(), answered);
}

VaultEntryOperations::ConfirmPasswordChange VaultPage::confirmPasswordChange()
{
    // The question is asked at once when the page is visible, else held until it shows.
    return [this](const VaultAnswer& answer) {
        askWhenShown([this, answer] {
            const AppLocalizations& texts = LocalizationsHolder::of(this);
            openQuestion(texts.vaultConfirmPasswordChangeTitle(), texts.vaultConfirmPasswordChangeMessage(), answer);
        });
    };
}

VaultEntryOperations::ConfirmSaveAgain VaultPage::confirmSaveAgain()
{
    // The store's answer comes later, when this page may be gone: the question then waits, set
    // aside, for the next vault tab.
    return [page = QPointer<VaultPage>(this)](const QString& title, const VaultAnswer& answer) {
        if (!page)
            return;
        // The held call lives in this page's m_heldQuestions, so the raw pointer it captures goes
        // with the page.
        page->askWhenShown([shown = page.data(), title, answer] {
            const AppLocalizations& texts = LocalizationsHolder::of(shown);
            shown->openQuestion(texts.vaultSaveFailed(), texts.vaultSaveAgainMessage(title), answer);
        });
    };
}

void VaultPage::askWhenShown(const std::function<void()>& ask)
{
    // Held questions run in askHeldQuestions, from the deferred call in showEvent or from
    // OpenEdits::askRequested.
    if (isVisible() && !m_closing)
        ask();
    else
        m_heldQuestions.append(ask);
}

void VaultPage::openQuestion(const QString& title, const QString& message, const VaultAnswer& answer)
{
    const AppLocalizations& texts = LocalizationsHolder::of(this);
    auto* dialog = new ConfirmDialog(this, title, message, texts.commonCancel(), texts.commonConfirm());
    // Confirm answers true, cancel answers false.
    connect(dialog, &ConfirmDialog::confirmed, this, [answer] { answer(true); });
    connect(dialog, &ConfirmDialog::cancelled, this, [answer] { answer(false); });
    dialog->open();
}

void VaultPage::askHeldQuestions()
{
    // The list is emptied before the run, so a question held again while it runs lands in the
    // fresh list and is not lost.
    for (const std::function<void()>& ask : std::exchange(m_heldQuestions, {}))
        ask();
}

void VaultPage::deleteEntry(quint64 uid)
{
    // The operation calls back with the entry's title when it wants the user's consent; a
    // destructive dialog then asks.
    m_entryOperations.deleteEntry(uid, [this](const QString& title, const VaultAnswer& answer) {
        const AppLocalizations& texts = LocalizationsHolder::of(this);
        auto* dialog = new ConfirmDialog(this, texts.vaultDeleteEntryTitle(), texts.vaultDeleteEntryMessage(title),
                                         texts.commonCancel(), texts.commonDelete(), ConfirmDialog::Style::Destructive);
        connect(dialog, &ConfirmDialog::confirmed, this, [answer] { answer(true); });
        connect(dialog, &ConfirmDialog::cancelled, this, [answer] { answer(false); });
        dialog->open();
    });
}

void VaultPage::moveEntry(quint64 uid)
{
    // The picker offers only the targets the operations give for this entry.
    auto* picker = new MoveEntryCategoryPicker(this, m_entryOperations.moveTargets(uid));
    connect(picker, &MoveEntryCategoryPicker::categoryChosen, this,
            [this, uid](const QString& name) { m_entryOperations.moveEntry(uid, name); });
    picker->open();
}

void VaultPage::deleteCategory(const QString& name)
{
    m_categoryOperations.deleteCategory(name, [this](const QString& category, qsizetype entryCount,
                                                     const VaultAnswer& answer) {
        const AppLocalizations& texts = LocalizationsHolder::of(this);
        auto* dialog = new ConfirmDialog(this, texts.vaultDeleteCategoryTitle(),
                                         texts.vaultDeleteCategoryMessage(category, entryCount), texts.commonCancel(),
                                         texts.commonDelete(), ConfirmDialog::Style::Destructive);
        connect(dialog, &ConfirmDialog::confirmed, this, [answer] { answer(true); });
        connect(dialog, &ConfirmDialog::cancelled, this, [answer] { answer(false); });
        dialog->open();
    });
}

void VaultPage::renameCategory(const QString& oldName, const QString& newName)
{
    // The fold is read before renaming, since a change signal during the rename prunes the old
    // name from m_folded.
    const bool folded = m_folded.contains(oldName);
    if (!m_categoryOperations.renameCategory(oldName, newName))
        return;
    // The card keeps its fold under its new name.
    if (folded) {
        m_folded.remove(oldName);
        // The fold is stored under the trimmed name.
        m_folded.insert(newName.trimmed());
        m_list->reload();
    }
}

void VaultPage::anchorCategory(const QString& name)
{
    // An unknown name is ignored.
    if (!m_state.category(name))
        return;
    m_pendingAnchorCategory = name;
    // Clearing the field leaves search mode through setSearchQuery; the pin waits a turn until
    // that is done.
    m_searchField->clear();
    QTimer::singleShot(0, this, &VaultPage::finishAnchorCategory);
}

void VaultPage::finishAnchorCategory()
{
    // The category may have been deleted or renamed before the deferred call runs.
    if (!m_pendingAnchorCategory || !m_state.category(*m_pendingAnchorCategory))
        return;
    const QString name = *std::exchange(m_pendingAnchorCategory, std::nullopt);
    m_categoryOperations.pinFirst(name);
    // The scroll waits another turn, so it runs after the list reloads for the pin.
    QTimer::singleShot(0, m_list, &VaultListView::scrollToTop);
}

void VaultPage::toggleExpanded(const QString& name)
{
    // remove() returns false when the name was not folded, so the name is folded instead; the call
    // toggles.
    if (!m_folded.remove(name))
        m_folded.insert(name);
    m_list->reload();
}

VaultEntryTotpLinks::Steps VaultPage::totpSteps()
{
    VaultEntryTotpLinks::Steps steps;
    steps.openAuthenticator = [this](const QString& totpId, const std::function<void()>& closed) {
        // Wide with a navigator, the authenticator tab is shown instead and closed() is called at
        // once.
        if (m_breakpoint->isWide() && m_onNavigate) {
            m_onNavigate(TabNavigation::kAuthenticator);
            // After the frame that showed the authenticator tab, so that the tab is built when
            // the request reaches it.
            QTimer::singleShot(0, [totpId] { TotpFocusRequest::focus(totpId); });
            closed();
            return;
        }
        // Narrow, a page is pushed over this one, and closed() runs when that page is destroyed.
        pushAuthenticatorPage(totpId, closed);
    };
    steps.chooseLinkAction = [this](const std::function<void(std::optional<VaultEntryTotpLinks::Choice>)>& chosen) {
        TotpLinkSheets::chooseLinkAction(this, chosen);
    };
    steps.pickAccount = [this](const QList<TotpItem>& accounts,
                               const std::function<void(std::optional<QString> id)>& picked) {
        TotpLinkSheets::pickAccount(this, accounts, picked);
    };
    // An empty id opens the page to create an account.
    steps.createAccount = [this](const std::function<void()>& closed) { pushAuthenticatorPage({}, closed); };
    return steps;
}

void VaultPage::pushAuthenticatorPage(const QString& totpId, const std::function<void()>& closed)
{
    // If no page is pushed, closed() is never called.
    if (QWidget* page = AuthenticatorRoutes::pushTotpPage(this, totpId))
        connect(page, &QObject::destroyed, this, closed);
}
