#pragma once

#include <QAbstractScrollArea>
#include <QHash>
#include <QPoint>
#include <QPointer>
#include <functional>
#include <optional>
#include <vector>

class CategorySection;
class QTimer;
class VaultEntryItem;

// What the list shows, asked by position: the categories in display order and, per category,
// the entries shown (the stored ones, or a search's hits).
class VaultListSource
{
public:
    virtual ~VaultListSource() = default;

    virtual qsizetype categoryCount() const = 0;
    virtual qsizetype entryCount(qsizetype category) const = 0;
    virtual bool isExpanded(qsizetype category) const = 0;
    virtual bool canAddEntry() const = 0;
    virtual bool canReorder() const = 0;
    // Names a category's card and an entry's row across changes of the data, so that a row with
    // an open editor stays with its entry wherever it moves.
    virtual QString categoryKey(qsizetype category) const = 0;
    virtual quint64 entryKey(qsizetype category, qsizetype entry) const = 0;
    virtual void bindSection(CategorySection* section, qsizetype category) = 0;
    virtual void bindEntry(VaultEntryItem* item, qsizetype category, qsizetype entry) = 0;
    // A card dropped within its column (0 or 1 in two columns, or -1 for the single list), from
    // and to counting cards of that column; for the single list `to` counts the gap before the
    // card left, for a column it is the card's final place.
    virtual void reorder(int column, qsizetype from, qsizetype to) = 0;
};

// The category cards of the vault tab in one column or two, drawn for any size of vault: only
// the cards and rows near the viewport have widgets, taken from a pool and given back when they
// scroll away. A row that holds live state (an open editor, a revealed password, a save waiting
// for its answer) keeps its widget until that ends; one that leaves the list all the same (a fold,
// its entry gone) stores what its editors hold first. Narrow lists start a card's drag with a long
// press on its header, wide ones with a plain drag.
class VaultListView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    static constexpr int kLongPressMilliseconds = 500;

    explicit VaultListView(VaultListSource& source, QWidget* parent = nullptr);
    ~VaultListView() override;

    // Two columns where each still holds a whole row, else one.
    void setTwoColumns(bool twoColumns);
    bool twoColumns() const { return m_twoColumns; }
    // The data changed: every widget is bound anew.
    void reload();
    // Runs `resizing`, which may change the list's size, without laying the list out for it: the
    // caller reloads the list right after, so that one layout covers both.
    void holdLayoutDuring(const std::function<void()>& resizing);
    void scrollToTop();
    // Scrolls the entry's row, or the card's head for an entry of -1, into view, so that it has a widget.
    void revealEntry(qsizetype category, qsizetype entry);
    // Every row's revealed password and open password editor go.
    void concealSecrets();
    void commitOpenEdits();
    void setWide(bool wide);
    // The widget before the list in the keyboard's order: Tab there leads to the list's first card.
    void setFocusPredecessor(QWidget* widget);

    qsizetype liveWidgetCount() const { return m_entries.size() + m_sections.size(); }
    VaultEntryItem* entryWidget(quint64 key) const { return m_entries.value(key); }
    CategorySection* sectionWidget(const QString& key) const { return m_sections.value(key); }
    // Where a card stands in content coordinates.
    QRect cardRect(qsizetype category) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Tab and Shift+Tab walk the cards and rows in reading order, the first column down and then
    // the second, whether or not a card or row has a widget yet.
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // A card's head or one row, where it stands.
    struct Item
    {
        qsizetype category;
        // -1 for the card's head.
        qsizetype entry;
        int top;
        int height;
    };
    // A column's layout: a card's head, or `count` rows of one height one after another from
    // `entry`. A category lays out as one run but for its rows of another height, so laying out a
    // vault of a million entries costs what its categories cost.
    struct Run
    {
        qsizetype category;
        // -1 for the card's head, whose count is 1.
        qsizetype entry;
        qsizetype count;
        int top;
        int height;

        int bottom() const;
        Item at(qsizetype index) const;
    };
    struct CardBox
    {
        int column;
        int top;
        int bottom;
    };
    // Where a card's head or a row stands in the keyboard's order: its column, and its run and place
    // within that run.
    struct Slot
    {
        int column;
        std::size_t run;
        qsizetype index;
    };
    struct Drag
    {
        qsizetype category = -1;
        QPoint pressPosition;
        bool active = false;
        int targetGap = -1;
    };

    // Which rows in view are bound to their data anew: the rows that come into view alone, or, after
    // the data changed, every one.
    enum class Rebind { Arriving, All };
    void relayout(Rebind rebind = Rebind::Arriving);
    void updateWidgets(bool rebindAll);
    // Stores what the rows hold; the list may be laid out anew on the way.
    void commit(const QList<QPointer<VaultEntryItem>>& items);
    // One step of what the first frame left out; the next step comes on the next turn.
    void makeAhead();
    int columnX(int column) const;
    int columnWidth() const;
    int columnWidthFor(bool twoColumns) const;
    int columnOf(qsizetype category) const;
    VaultEntryItem* takeEntryWidget();
    VaultEntryItem* newEntryWidget();
    CategorySection* takeSectionWidget();
    CategorySection* newSectionWidget();
    // A widget of `leaving` where there is one, else one `fromPool` gives.
    template <typename Widget> Widget* takeWidget(std::vector<Widget*>& leaving, Widget* (VaultListView::*fromPool)());
    // Hides the widgets no row took and keeps them in `pool`, as far as it has room.
    template <typename Widget> void putAway(const std::vector<Widget*>& leftOver, std::vector<Widget*>& pool);
    void place(QWidget* widget, const Item& item, int column);
    // Gives the keyboard to the list itself when it is within `leaving`, a widget about to go.
    void takeFocusFrom(const QWidget* leaving);
    void orderFocusChain(const std::vector<std::pair<int, QWidget*>>& ordered);
    std::optional<Slot> slotOf(const QWidget* shown) const;
    QWidget* widgetAt(const Slot& slot) const;
    // The card's head or row before or after, reading down the first column and then the second.
    std::optional<Slot> neighbourOf(const Slot& slot, bool next) const;
    std::optional<Slot> firstSlot() const;
    std::optional<Slot> lastSlot() const;
    // Brings the slot into view and gives the keyboard to its first control, or its last one going
    // back; a slot with no control that takes Tab passes it on to its neighbour.
    bool focusSlot(std::optional<Slot> slot, bool next);
    void followFocus(QWidget* focused);
    // Scrolls as little as brings the part of the content between top and bottom into view.
    void scrollToShow(int top, int bottom);

    void pressOnHeader(qsizetype category, const QPoint& viewportPosition);
    void moveDrag(const QPoint& viewportPosition);
    void finishDrag();
    // A card taken one place up (-1) or down (1) within its column by the keyboard.
    void moveByKeys(CategorySection* section, int step);
    // Moves the card from one place of its column to another, as a drop does.
    void moveWithinColumn(qsizetype category, qsizetype from, qsizetype to);
    qsizetype categoryOf(CategorySection* section) const;
    // The card's column-mates in display order, the dragged one included.
    QList<qsizetype> columnCards(qsizetype category) const;

    VaultListSource& m_source;
    bool m_twoColumnsWanted = false;
    bool m_twoColumns = false;
    bool m_wide = false;
    std::vector<Run> m_runs[2];
    std::vector<CardBox> m_cards;
    int m_contentHeight = 0;
    QHash<quint64, int> m_rowHeights;

    QHash<quint64, VaultEntryItem*> m_entries;
    QHash<QString, CategorySection*> m_sections;
    std::vector<VaultEntryItem*> m_entryPool;
    std::vector<CategorySection*> m_sectionPool;

    Drag m_drag;
    QPointer<QWidget> m_focusPredecessor;
    QTimer* m_longPress;
    QMetaObject::Connection m_focusFollower;
    bool m_updating = false;
    // How far beyond the view rows are made, in eighths of its height: none for the first frame.
    int m_aheadEighths = 0;
    // Until the frame after a reload, only the rows in view are made.
    bool m_aheadHeld = false;
    bool m_layoutHeld = false;
};
