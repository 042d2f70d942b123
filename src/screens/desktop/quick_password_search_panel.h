#pragma once

#include <QWidget>
#include <functional>

class EmptyState;
class IconButton;
class QLineEdit;
class QListView;
class QStackedWidget;
class QuickSearchHitDelegate;
class QuickSearchHitModel;
class TextLabel;

// The search of the quick-search window: the user types a few words, sees the matching vault
// entries and copies a password or the current authenticator code of one; after a copy the window
// closes by itself, so the user can paste into the application that was in front before. It reads
// the vault once when it is made and never writes it.
//
// Keys: Enter in the field copies the first hit's password and Ctrl+Enter its one-time code; Tab
// or Down reaches the list, where the arrows move, Enter copies the current row's password and
// Ctrl+Enter its code; Escape closes from anywhere in the panel.
class QuickPasswordSearchPanel : public QWidget
{
    Q_OBJECT

public:
    // `queryText` is the host's, kept from one quick search to the next; the panel writes every
    // change of its field there.
    QuickPasswordSearchPanel(std::function<void()> onClose, QString& queryText, QWidget* parent = nullptr);
    ~QuickPasswordSearchPanel() override;

    void copyPassword(int row);
    void copyCode(int row);

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load();
    void retranslate();
    void applyQuery(const QString& text);
    void refreshHits();
    void copyFirstHit();
    void enterList();

    std::function<void()> m_onClose;
    QString& m_queryText;
    QString m_query;

    TextLabel* m_title;
    IconButton* m_closeButton;
    QLineEdit* m_field;
    QStackedWidget* m_body;
    TextLabel* m_emptyHint;
    EmptyState* m_noResults;
    QListView* m_list;
    QuickSearchHitModel* m_model = nullptr;
    QuickSearchHitDelegate* m_delegate = nullptr;
};
