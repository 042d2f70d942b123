#pragma once

#include "core/totp/totp_code_cache.h"
#include "core/totp/totp_item.h"
#include "screens/authenticator/totp_grid.h"
#include "ui/navigation/tab_page.h"

#include <QSet>
#include <functional>
#include <optional>

class Breakpoint;
class EmptyState;
class IconButton;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTimer;
class TotpEditorSheet;
class TotpImporter;

// The authenticator tab: the stored authenticator accounts as cards with their codes, each code
// computed once per period and its countdown moved every second while a revealed code is on screen, with search,
// reveal, copy and delete, the viewer and editor sheets, and the imports by scan, file and paste. Shown as a tab it
// gets the tab frame's operations; pushed as a page of its own it gets none, draws no sidebar and offers a back button,
// and with an account id it opens that account once the accounts are loaded.
class TotpPage : public TabPage, private TotpGridSource
{
    Q_OBJECT

public:
    explicit TotpPage(TabNavigation::Navigate onNavigate = {},
                      TabNavigation::RegisterTabSelectedCallback registerTabSelectedCallback = {},
                      const QString& totpId = {}, QWidget* parent = nullptr);
    // Pushed on its own to show one account.
    explicit TotpPage(const QString& totpId);

    // Reads the accounts again and shows them.
    void load();
    // The tick: the codes whose period has begun are computed, every countdown moves; the cards
    // are updated, not rebuilt.
    void refreshCodes();
    void openEditor(const std::optional<TotpItem>& item, std::function<void()> done = {});

    const QList<TotpItem>& items() const { return m_items; }
    // The cards in view, in the order shown.
    QList<TotpCard*> shownCards() const;
    TotpImporter* importer() const { return m_importer; }

protected:
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // TotpGridSource
    qsizetype cardCount() const override { return m_shown.size(); }
    QString cardKey(qsizetype index) const override;
    int cardShape(qsizetype index) const override;
    void bindCard(TotpCard* card, qsizetype index) override;

    const TotpItem& shownItem(qsizetype index) const { return m_items[m_shown[index]]; }
    // Positions in the account list, in the order shown.
    QList<qsizetype> filteredItems() const;
    void showItems();
    std::optional<TotpLiveCode> liveCode(const QString& id) const;
    void consumePendingFocus();
    void takeFocusRequest();
    void scrollToCard(const QString& id, std::function<void()> done);
    void openViewer(const TotpItem& item, std::function<void()> done = {});
    // The editor sheet in a bottom sheet, titled for an edit or an addition.
    void showEditor(TotpEditorSheet* editor, bool edit, std::function<void()> done);
    // The editor sheet the lock took, as the user left it.
    void reopenKeptEditor();
    void toggleReveal(const QString& id);
    // Runs the tick while a revealed code is on screen, and only then.
    void updateTick();
    void copyCode(const QString& id);
    void deleteItem(const QString& id);
    void showToolbarTips();
    void updateLayoutMode();
    void placeAddButton();
    void retranslate();

    bool m_pushed;
    QList<TotpItem> m_items;
    bool m_loading = true;
    QList<qsizetype> m_shown;
    TotpCodeCache m_codes;
    // The clock's seconds at the last tick, for the cards bound in between.
    qint64 m_now = 0;
    QSet<QString> m_revealed;
    QString m_lastQuery;
    QString m_highlightedId;
    QString m_pendingId;
    bool m_focusBusy = false;

    Breakpoint* m_breakpoint;
    IconButton* m_back = nullptr;
    QWidget* m_actionBar;
    QList<QPair<IconButton*, QString (AppLocalizations::*)() const>> m_actions;
    TextLabel* m_subtitle;
    QStackedWidget* m_body;
    EmptyState* m_empty;
    QPushButton* m_emptyTips;
    QLineEdit* m_search;
    EmptyState* m_noResults;
    TotpGrid* m_grid;
    QScrollArea* m_scroll;
    QPushButton* m_add;
    QTimer* m_timer;
    TotpImporter* m_importer;
};
