#pragma once

#include <QWidget>
#include <functional>

class IconButton;
class QLabel;
class QLineEdit;
class QPushButton;
class TapToEditText;

// The head of one category's card on the vault tab: the name (renamed in place), the number of
// entries shown, the delete, pin and fold buttons and, while unfolded, the add-entry button. The
// list around it places the card's entry rows below it. It holds no vault data and decides
// nothing: every request goes to a callback.
class CategorySection : public QWidget
{
    Q_OBJECT

public:
    struct Card
    {
        QString categoryName;
        qsizetype entryCount = 0;
        bool isSearchMode = false;
        bool canAddEntry = true;
        bool canDeleteCategory = true;
        bool canAnchor = false;
        bool isExpanded = true;
        // Given only during a search.
        std::function<void()> onAnchor;
        // The trimmed new name.
        std::function<void(const QString& name)> onRename;
        std::function<void()> onAddEntry;
        std::function<void()> onDeleteCategory;
        std::function<void()> onToggleExpanded;
    };

    static constexpr int kHeaderHeight = 52;
    // Move the card one place within its column: the keyboard's way to what a drag of the header does.
    static constexpr QKeyCombination kMoveUpKey{Qt::AltModifier, Qt::Key_Up};
    static constexpr QKeyCombination kMoveDownKey{Qt::AltModifier, Qt::Key_Down};
    static constexpr int kAddEntryHeight = 48;

    explicit CategorySection(QWidget* parent = nullptr);

    void setCard(Card card);
    const Card& card() const { return m_card; }
    // Ends an open rename without reporting it, for a list that lets the card go.
    void release();
    // Reports a name typed and not yet committed, as leaving the editor does.
    void commitOpenEdit();
    bool isEditing() const { return m_isEditing; }
    // The header, where a drag of the card starts.
    QWidget* header() const { return m_header; }

    // The widgets the keyboard reaches, in reading order.
    QList<QWidget*> focusChain() const;

    static int heightFor(bool isExpanded, bool canAddEntry);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void startEditingCategoryName();
    void saveCategoryName();
    void updateView();

    Card m_card;
    bool m_isEditing = false;
    // What the name editor held when it opened.
    QString m_openedName;
    QWidget* m_header;
    TapToEditText* m_name;
    QLineEdit* m_nameEditor;
    QLabel* m_count;
    IconButton* m_deleteButton;
    IconButton* m_anchorButton;
    IconButton* m_foldButton;
    QPushButton* m_addEntryButton;
};
