#pragma once

#include "core/links/vault_category_operations.h"
#include "core/links/vault_entry_operations.h"
#include "core/links/vault_entry_totp_links.h"
#include "core/links/vault_tab_state.h"
#include "core/vault/vault_search.h"
#include "screens/vault/vault_list_view.h"
#include "ui/navigation/tab_page.h"

#include <QSet>
#include <optional>

class Breakpoint;
class EmptyState;
class IconButton;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class TextLabel;
class VaultHeader;

// The vault tab: the user's categories of password entries as cards, in one column on narrow
// windows and two on wide ones, with a search over category names, titles and descriptions. Both
// layouts show the same state: crossing the breakpoint only lays the cards out anew.
class VaultPage : public TabPage, private VaultListSource
{
    Q_OBJECT

public:
    VaultPage(TabNavigation::Navigate onNavigate,
              TabNavigation::RegisterTabSelectedCallback registerTabSelectedCallback, QWidget* parent = nullptr);
    ~VaultPage() override;

    const VaultTabState& state() const { return m_state; }
    const VaultSearch& search() const { return m_search; }
    VaultListView* list() const { return m_list; }

protected:
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // VaultListSource
    qsizetype categoryCount() const override;
    qsizetype entryCount(qsizetype category) const override;
    bool isExpanded(qsizetype category) const override;
    bool canAddEntry() const override { return !m_isSearchMode; }
    bool canReorder() const override { return !m_isSearchMode; }
    QString categoryKey(qsizetype category) const override;
    quint64 entryKey(qsizetype category, qsizetype entry) const override;
    void bindSection(CategorySection* section, qsizetype category) override;
    void bindEntry(VaultEntryItem* item, qsizetype category, qsizetype entry) override;
    void reorder(int column, qsizetype from, qsizetype to) override;

    const VaultCategory& shownCategory(qsizetype category) const;
    const VaultEntry& shownEntry(qsizetype category, qsizetype entry) const;

    void onCategoriesChanged();
    void setSearchQuery(const QString& query);
    void showShown();
    void arrange(bool wide);
    void retranslate();
    void showNotice(const VaultNotice& notice);

    void addNewCategory();
    void addEntry(const QString& category);
    void updateEntry(quint64 uid, const VaultEntryChange& change, const std::function<void(bool)>& answered);
    VaultEntryOperations::ConfirmPasswordChange confirmPasswordChange();
    VaultEntryOperations::ConfirmSaveAgain confirmSaveAgain();
    // Asks at once while the page is on screen; a hidden page holds the question until it is shown
    // again, or until the app's end asks for every answer.
    void askWhenShown(const std::function<void()>& ask);
    void openQuestion(const QString& title, const QString& message, const VaultAnswer& answer);
    void askHeldQuestions();
    // Once per page, at the first show whose look at the vault can find the entries.
    void askSetAsideQuestions();
    void deleteEntry(quint64 uid);
    void moveEntry(quint64 uid);
    void deleteCategory(const QString& name);
    void renameCategory(const QString& oldName, const QString& newName);
    void anchorCategory(const QString& name);
    void finishAnchorCategory();
    void toggleExpanded(const QString& name);
    VaultEntryTotpLinks::Steps totpSteps();
    // Pushes the authenticator page, opening the account `totpId` when one is given; `closed` runs
    // when the page is gone.
    void pushAuthenticatorPage(const QString& totpId, const std::function<void()>& closed);

    TabNavigation::Navigate m_onNavigate;
    VaultTabState m_state;
    VaultEntryOperations m_entryOperations;
    VaultCategoryOperations m_categoryOperations;
    VaultEntryTotpLinks m_totpLinks;
    // Its texts are prepared on the app's pool, beside the window's thread.
    VaultSearch m_search;
    bool m_shownBefore = false;
    // The search's hits; none while nothing is filtered.
    std::optional<QList<VaultSearch::Hits>> m_hits;
    QString m_searchQuery;
    bool m_isSearchMode = false;
    // By name; a card made anew (entering or leaving a search) starts unfolded.
    QSet<QString> m_folded;
    // The entry just added, whose row opens its title editor once.
    std::optional<quint64> m_autoEditUid;
    std::optional<QString> m_pendingAnchorCategory;
    // The questions that came while the page was hidden (a password typed over a stored one, a
    // change the store refused); each holds its typed password sealed, and one that goes unasked
    // with the page is set aside for the next vault tab.
    QList<std::function<void()>> m_heldQuestions;
    bool m_setAsideAsked = false;
    // The page is being deleted: a question its rows' last commit asks is held, as by a hidden page,
    // and so set aside for the next vault tab.
    bool m_closing = false;

    Breakpoint* m_breakpoint;
    VaultHeader* m_header;
    TextLabel* m_statusChip;
    IconButton* m_lockButton;
    QLineEdit* m_searchField;
    QPushButton* m_addCategoryButton;
    QStackedWidget* m_content;
    VaultListView* m_list;
    EmptyState* m_noResults;
};
