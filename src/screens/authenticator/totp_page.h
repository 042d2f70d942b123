#pragma once

#include "core/totp/totp_code_pass.h"
#include "core/totp/totp_item.h"
#include "ui/navigation/tab_page.h"

#include <QHash>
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
class TotpCard;
class TotpGrid;
class TotpImporter;

// The authenticator tab: the stored authenticator accounts as cards with their codes, refreshed
// every second in place, with search, reveal, copy and delete, the viewer and editor sheets, and
// the imports by scan, file and paste. Shown as a tab it gets the tab frame's operations; pushed
// as a page of its own it gets none, draws no sidebar and offers a back button, and with an
// account id it opens that account once the accounts are loaded.
class TotpPage : public TabPage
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
    // Every account's code again; the cards are updated, not rebuilt.
    void refreshCodes();
    void openEditor(const std::optional<TotpItem>& item, std::function<void()> done = {});

    const QList<TotpItem>& items() const { return m_items; }
    // The cards in the order shown.
    QList<TotpCard*> shownCards() const;
    TotpImporter* importer() const { return m_importer; }

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QList<TotpItem> filteredItems() const;
    void showItems();
    void showCodes();
    void consumePendingFocus();
    void takeFocusRequest();
    void scrollToCard(TotpCard* card, std::function<void()> done);
    void openViewer(const TotpItem& item, std::function<void()> done = {});
    void toggleReveal(const QString& id);
    void copyCode(const QString& id);
    void deleteItem(const QString& id);
    void showToolbarTips();
    void updateLayoutMode();
    void placeAddButton();
    void retranslate();

    bool m_pushed;
    QList<TotpItem> m_items;
    bool m_loading = true;
    QHash<QString, TotpLiveCode> m_codes;
    QSet<QString> m_revealed;
    QString m_lastQuery;
    QString m_highlightedId;
    QString m_pendingId;
    bool m_focusBusy = false;
    QHash<QString, TotpCard*> m_cards;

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
