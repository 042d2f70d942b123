#include "screens/vault/vault_list_view.h"

#include "screens/vault/category_section.h"
#include "screens/vault/vault_entry_item.h"
#include "ui/controls/focus_within.h"
#include "ui/layout/after_first_paint.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/outlined_box.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <algorithm>

namespace {

constexpr int kMaxContentWidth = 1400;
constexpr int kColumnGap = 16;
constexpr int kCardGap = 16;
constexpr int kRowInset = 12;
constexpr int kRowGap = 8;
constexpr int kCardBottomPadding = 4;
constexpr int kCardRadius = 16;
constexpr int kAutoScrollZone = 48;
constexpr int kAutoScrollStep = 24;
// Widgets kept for reuse beyond the ones on screen.
constexpr std::size_t kMaxPooled = 32;
// A search shows shorter cards, more of them, in a list made taller by the hidden add button: the
// widgets it needs beyond the full list's are made ahead, after the first frame, not on the first key.
constexpr std::size_t kSpareWidgets = 4;
// The rows made beyond the view, above and below it, in eighths of its height.
constexpr int kAheadEighths = 4;
// How long after the first frame they begin.
constexpr int kAheadPauseMilliseconds = 200;

// A card's or a row's controls in the keyboard's order, shown or not.
QList<QWidget*> controlsOf(QWidget* shown)
{
    if (auto* item = qobject_cast<VaultEntryItem*>(shown))
        return item->focusChain();
    return static_cast<CategorySection*>(shown)->focusChain();
}

// The controls of a card or row that Tab stops at.
QList<QWidget*> tabStopsOf(QWidget* shown)
{
    QList<QWidget*> stops = controlsOf(shown);
    stops.removeIf([](const QWidget* control) {
        return !control->isVisible() || !control->isEnabled() || !(control->focusPolicy() & Qt::TabFocus);
    });
    return stops;
}

// The widgets, each watched, so that one let go or deleted meanwhile is passed over.
template <typename Key, typename Widget> QList<QPointer<Widget>> guarded(const QHash<Key, Widget*>& widgets)
{
    QList<QPointer<Widget>> guards;
    for (Widget* widget : widgets)
        guards.append(widget);
    return guards;
}

} // namespace

int VaultListView::Run::bottom() const
{
    return top + int(count) * (height + kRowGap) - kRowGap;
}

VaultListView::Item VaultListView::Run::at(qsizetype index) const
{
    return {category, entry < 0 ? entry : entry + index, top + int(index) * (height + kRowGap), height};
}

VaultListView::VaultListView(VaultListSource& source, QWidget* parent)
    : QAbstractScrollArea(parent), m_source(source), m_longPress(new QTimer(this))
{
    setObjectName(QStringLiteral("vaultList"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(40);
    m_longPress->setSingleShot(true);
    m_longPress->setInterval(kLongPressMilliseconds);
    connect(m_longPress, &QTimer::timeout, this, [this] {
        if (m_drag.category < 0)
            return;
        m_drag.active = true;
        moveDrag(m_drag.pressPosition);
    });
    m_focusFollower =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { followFocus(now); });
    // Not on the turn after the first frame: a key typed as the vault appears (the search has the
    // focus after the unlock) would wait for the first step.
    AfterFirstPaint::run(this,
                         [this] { QTimer::singleShot(kAheadPauseMilliseconds, this, &VaultListView::makeAhead); });
}

void VaultListView::makeAhead()
{
    // A little per turn of the event loop, so that a key typed meanwhile (the search has the focus
    // after the unlock) is not kept waiting: the margin of rows out of view grows an eighth of the
    // view at a time, then the spare widgets come one by one.
    if (m_aheadEighths < kAheadEighths) {
        ++m_aheadEighths;
        updateWidgets(false);
    } else if (m_entryPool.size() < kSpareWidgets) {
        m_entryPool.push_back(newEntryWidget());
    } else if (m_sectionPool.size() < kSpareWidgets) {
        m_sectionPool.push_back(newSectionWidget());
    } else {
        return;
    }
    QTimer::singleShot(0, this, &VaultListView::makeAhead);
}

VaultListView::~VaultListView()
{
    // Deleting the rows moves the focus, which is no longer this list's to follow.
    disconnect(m_focusFollower);
    // What the rows and cards hold is stored before they go (a tree deleted with no commit first),
    // and the rows' secrets go before their widgets do.
    commitOpenEdits();
    for (VaultEntryItem* item : std::as_const(m_entries))
        item->release();
}

void VaultListView::setTwoColumns(bool twoColumns)
{
    if (twoColumns == m_twoColumnsWanted)
        return;
    m_twoColumnsWanted = twoColumns;
    relayout();
}

void VaultListView::setWide(bool wide)
{
    m_wide = wide;
    for (VaultEntryItem* item : std::as_const(m_entries))
        item->setWide(wide);
}

void VaultListView::reload()
{
    m_drag = {};
    m_longPress->stop();
    // A keystroke's frame binds the rows in view alone; the rows around them follow that frame.
    if (!m_aheadHeld) {
        m_aheadHeld = true;
        AfterFirstPaint::run(viewport(), [this] {
            m_aheadHeld = false;
            updateWidgets(false);
        });
    }
    relayout(Rebind::All);
}

void VaultListView::holdLayoutDuring(const std::function<void()>& resizing)
{
    m_layoutHeld = true;
    resizing();
    m_layoutHeld = false;
}

void VaultListView::scrollToTop()
{
    auto* animation = new QPropertyAnimation(verticalScrollBar(), "value", this);
    animation->setDuration(300);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setEndValue(0);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void VaultListView::revealEntry(qsizetype category, qsizetype entry)
{
    if (category < 0 || category >= qsizetype(m_cards.size()))
        return;
    const bool head = entry < 0;
    for (const Run& run : m_runs[columnOf(category)]) {
        if (run.category != category || (run.entry < 0) != head ||
            (!head && (entry < run.entry || entry >= run.entry + run.count)))
            continue;
        const Item item = run.at(head ? 0 : entry - run.entry);
        QScrollBar* bar = verticalScrollBar();
        const int cardTop = m_cards[category].top;
        if (cardTop < bar->value())
            bar->setValue(cardTop);
        else if (item.top + item.height > bar->value() + viewport()->height())
            bar->setValue(std::min(cardTop, item.top + item.height - viewport()->height()));
        updateWidgets(false);
        return;
    }
}

void VaultListView::concealSecrets()
{
    for (VaultEntryItem* item : std::as_const(m_entries))
        item->concealSecrets();
}

void VaultListView::commitOpenEdits()
{
    commit(guarded(m_entries));
    const QList<QPointer<CategorySection>> sections = guarded(m_sections);
    for (const QPointer<CategorySection>& section : sections) {
        if (section)
            section->commitOpenEdit();
    }
}

void VaultListView::commit(const QList<QPointer<VaultEntryItem>>& items)
{
    // Each commit writes the vault, and the list may rebind its rows and cards on the way.
    for (const QPointer<VaultEntryItem>& item : items) {
        if (item)
            item->commitOpenEdits();
    }
}

int VaultListView::columnWidth() const
{
    return columnWidthFor(m_twoColumns);
}

int VaultListView::columnWidthFor(bool twoColumns) const
{
    const int content = std::min(viewport()->width(), kMaxContentWidth);
    return twoColumns ? std::max(0, (content - kColumnGap) / 2) : content;
}

int VaultListView::columnX(int column) const
{
    const int content = std::min(viewport()->width(), kMaxContentWidth);
    const int left = (viewport()->width() - content) / 2 + column * (columnWidth() + kColumnGap);
    return isRightToLeft() ? viewport()->width() - left - columnWidth() : left;
}

int VaultListView::columnOf(qsizetype category) const
{
    return m_twoColumns ? int(category % 2) : 0;
}

QRect VaultListView::cardRect(qsizetype category) const
{
    if (category < 0 || category >= qsizetype(m_cards.size()))
        return {};
    const CardBox& card = m_cards[category];
    return {columnX(card.column), card.top, columnWidth(), card.bottom - card.top};
}

void VaultListView::relayout(Rebind rebind)
{
    // Beside the sidebar of a window just past the breakpoint, two columns would cut the rows'
    // password masks.
    m_twoColumns = m_twoColumnsWanted && columnWidthFor(true) - 2 * kRowInset >= VaultEntryItem::narrowestWholeWidth();
    m_runs[0].clear();
    m_runs[1].clear();
    const qsizetype count = m_source.categoryCount();
    m_cards.assign(count, {});
    const bool canAdd = m_source.canAddEntry();
    int next[2] = {0, 0};
    for (qsizetype category = 0; category < count; ++category) {
        const int column = columnOf(category);
        std::vector<Run>& runs = m_runs[column];
        const int top = next[column];
        const bool expanded = m_source.isExpanded(category);
        runs.push_back({category, -1, 1, top, CategorySection::heightFor(expanded, canAdd)});
        int y = top + runs.back().height;
        const qsizetype entries = expanded ? m_source.entryCount(category) : 0;
        if (m_rowHeights.isEmpty() && entries > 0) {
            runs.push_back({category, 0, entries, y, VaultEntryItem::kClosedHeight});
            y = runs.back().bottom() + kRowGap;
        } else {
            for (qsizetype entry = 0; entry < entries; ++entry) {
                const int height =
                    m_rowHeights.value(m_source.entryKey(category, entry), VaultEntryItem::kClosedHeight);
                Run& last = runs.back();
                if (last.entry >= 0 && last.height == height)
                    ++last.count;
                else
                    runs.push_back({category, entry, 1, y, height});
                y += height + kRowGap;
            }
        }
        const int bottom = y + kCardBottomPadding;
        m_cards[category] = {column, top, bottom};
        next[column] = bottom + kCardGap;
    }
    m_contentHeight = std::max(next[0], next[1]);
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, m_contentHeight - viewport()->height()));
    updateWidgets(rebind == Rebind::All);
    viewport()->update();
}

template <typename Widget>
Widget* VaultListView::takeWidget(std::vector<Widget*>& leaving, Widget* (VaultListView::*fromPool)())
{
    if (leaving.empty())
        return (this->*fromPool)();
    Widget* widget = leaving.back();
    leaving.pop_back();
    return widget;
}

template <typename Widget> void VaultListView::putAway(const std::vector<Widget*>& leftOver, std::vector<Widget*>& pool)
{
    for (Widget* widget : leftOver) {
        widget->hide();
        if (pool.size() < kMaxPooled)
            pool.push_back(widget);
        else
            widget->deleteLater();
    }
}

VaultEntryItem* VaultListView::takeEntryWidget()
{
    if (m_entryPool.empty())
        return newEntryWidget();
    VaultEntryItem* item = m_entryPool.back();
    m_entryPool.pop_back();
    return item;
}

VaultEntryItem* VaultListView::newEntryWidget()
{
    auto* item = new VaultEntryItem(viewport());
    item->setWide(m_wide);
    connect(item, &VaultEntryItem::liveStateChanged, this, [this, item] {
        const quint64 key = m_entries.key(item, 0);
        if (!key)
            return;
        const int height = item->preferredHeight();
        const bool changed = m_rowHeights.value(key, VaultEntryItem::kClosedHeight) != height;
        if (height == VaultEntryItem::kClosedHeight)
            m_rowHeights.remove(key);
        else
            m_rowHeights.insert(key, height);
        // Later, so that a row is never given back while its own work is still running.
        QTimer::singleShot(0, this, [this, changed] {
            if (changed)
                relayout();
            else
                updateWidgets(false);
        });
    });
    return item;
}

CategorySection* VaultListView::takeSectionWidget()
{
    if (m_sectionPool.empty())
        return newSectionWidget();
    CategorySection* section = m_sectionPool.back();
    m_sectionPool.pop_back();
    return section;
}

CategorySection* VaultListView::newSectionWidget()
{
    auto* section = new CategorySection(viewport());
    section->header()->installEventFilter(this);
    for (const auto& [keys, step] :
         {std::pair{CategorySection::kMoveUpKey, -1}, std::pair{CategorySection::kMoveDownKey, 1}}) {
        auto* shortcut =
            new QShortcut(QKeySequence(keys), section->header(), nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, section, step = step] { moveByKeys(section, step); });
    }
    return section;
}

void VaultListView::place(QWidget* widget, const Item& item, int column)
{
    const int inset = item.entry < 0 ? 0 : kRowInset;
    const int width = columnWidth() - 2 * inset;
    int x = columnX(column) + inset;
    widget->setGeometry(x, item.top - verticalScrollBar()->value(), width, item.height);
    if (widget->isHidden())
        widget->show();
}

void VaultListView::updateWidgets(bool rebindAll)
{
    if (m_updating)
        return;
    m_updating = true;
    const int top = verticalScrollBar()->value();
    // The rows just out of view, ready for scrolling, come after the first frame.
    const int margin = m_aheadHeld ? 0 : viewport()->height() * m_aheadEighths / 8;
    const int low = top - margin;
    const int high = top + viewport()->height() + margin;

    struct Place
    {
        int column;
        Item item;
    };
    QHash<quint64, Place> entries;
    QHash<QString, Place> sections;
    for (int column = 0; column < 2; ++column) {
        const std::vector<Run>& runs = m_runs[column];
        auto it = std::partition_point(runs.begin(), runs.end(), [low](const Run& run) { return run.bottom() < low; });
        for (; it != runs.end() && it->top <= high; ++it) {
            if (it->entry < 0) {
                sections.insert(m_source.categoryKey(it->category), {column, it->at(0)});
                continue;
            }
            // The rows of the run that reach into [low, high].
            const int stride = it->height + kRowGap;
            const qsizetype first = std::max(0, low - it->top - it->height + stride - 1) / stride;
            const qsizetype last = std::min(it->count - 1, qsizetype((high - it->top) / stride));
            for (qsizetype index = first; index <= last; ++index) {
                const Item item = it->at(index);
                entries.insert(m_source.entryKey(item.category, item.entry), {column, item});
            }
        }
    }

    // Rows outside the window keep their widget while they hold live state, where they still show.
    QList<quint64> keep;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        if (!entries.contains(it.key()) && (it.value()->hasLiveState() || hasFocusWithin(it.value())))
            keep.append(it.key());
    }
    QList<QString> keepSections;
    for (auto it = m_sections.cbegin(); it != m_sections.cend(); ++it) {
        if (!sections.contains(it.key()) && (it.value()->isEditing() || hasFocusWithin(it.value())))
            keepSections.append(it.key());
    }
    if (!keep.isEmpty() || !keepSections.isEmpty()) {
        for (int column = 0; column < 2; ++column) {
            for (const Run& run : m_runs[column]) {
                if (run.entry < 0) {
                    const QString key = m_source.categoryKey(run.category);
                    if (keepSections.contains(key))
                        sections.insert(key, {column, run.at(0)});
                    continue;
                }
                for (qsizetype index = 0; index < run.count; ++index) {
                    const quint64 key = m_source.entryKey(run.category, run.entry + index);
                    if (keep.contains(key))
                        entries.insert(key, {column, run.at(index)});
                }
            }
        }
    }

    // A row that leaves the list (a fold, a search, its entry gone) stores what it holds first, as a
    // row let go closes its editors without reporting them. The commits write the vault, which lays
    // the list out anew meanwhile, so the update starts over once they are done.
    QList<QPointer<VaultEntryItem>> committing;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        if (!entries.contains(it.key()) && it.value()->hasUncommittedEdit())
            committing.append(it.value());
    }
    if (!committing.isEmpty()) {
        m_updating = false;
        commit(committing);
        updateWidgets(rebindAll);
        return;
    }

    // Rows that leave the view are bound to the rows that come into it where they stand: hiding one
    // widget and showing another would cost a keystroke's frame more than binding itself. Only what
    // is left over is hidden and kept for later.
    bool changed = false;
    std::vector<VaultEntryItem*> leavingEntries;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (entries.contains(it.key())) {
            ++it;
            continue;
        }
        VaultEntryItem* item = it.value();
        m_rowHeights.remove(it.key());
        it = m_entries.erase(it);
        takeFocusFrom(item);
        item->release();
        leavingEntries.push_back(item);
        changed = true;
    }
    std::vector<CategorySection*> leavingSections;
    for (auto it = m_sections.begin(); it != m_sections.end();) {
        if (sections.contains(it.key())) {
            ++it;
            continue;
        }
        CategorySection* section = it.value();
        it = m_sections.erase(it);
        takeFocusFrom(section);
        section->release();
        leavingSections.push_back(section);
        changed = true;
    }

    std::vector<std::pair<int, QWidget*>> ordered;
    for (auto it = sections.cbegin(); it != sections.cend(); ++it) {
        CategorySection* section = m_sections.value(it.key());
        const bool fresh = !section;
        if (fresh) {
            section = takeWidget(leavingSections, &VaultListView::takeSectionWidget);
            m_sections.insert(it.key(), section);
            changed = true;
        }
        if (fresh || rebindAll)
            m_source.bindSection(section, it->item.category);
        place(section, it->item, it->column);
        ordered.emplace_back(it->column * 1'000'000'000 + it->item.top, section);
    }
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        VaultEntryItem* item = m_entries.value(it.key());
        const bool fresh = !item;
        if (fresh) {
            item = takeWidget(leavingEntries, &VaultListView::takeEntryWidget);
            m_entries.insert(it.key(), item);
            changed = true;
        }
        if (fresh || rebindAll)
            m_source.bindEntry(item, it->item.category, it->item.entry);
        place(item, it->item, it->column);
        ordered.emplace_back(it->column * 1'000'000'000 + it->item.top, item);
    }
    putAway(leavingEntries, m_entryPool);
    putAway(leavingSections, m_sectionPool);
    if (changed || rebindAll)
        orderFocusChain(ordered);
    m_updating = false;
}

void VaultListView::takeFocusFrom(const QWidget* leaving)
{
    // A row that goes while it has the keyboard (its entry was read anew from another writer's
    // vault) hands it to the list: Qt would pass it on to the next control in the chain, a
    // category's name or another row's editor, which the next keys would then change.
    if (hasFocusWithin(leaving))
        setFocus(Qt::OtherFocusReason);
}

void VaultListView::orderFocusChain(const std::vector<std::pair<int, QWidget*>>& unordered)
{
    std::vector<std::pair<int, QWidget*>> ordered = unordered;
    std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QWidget* previous = m_focusPredecessor;
    for (const auto& placed : ordered) {
        for (QWidget* next : controlsOf(placed.second)) {
            if (previous)
                QWidget::setTabOrder(previous, next);
            previous = next;
        }
    }
}

void VaultListView::followFocus(QWidget* focused)
{
    if (!focused || !viewport()->isAncestorOf(focused))
        return;
    QWidget* holder = focused;
    while (holder->parentWidget() != viewport())
        holder = holder->parentWidget();
    const int scrolled = verticalScrollBar()->value();
    scrollToShow(scrolled + holder->y(), scrolled + holder->y() + holder->height());
}

void VaultListView::scrollToShow(int top, int bottom)
{
    QScrollBar* bar = verticalScrollBar();
    if (top < bar->value())
        bar->setValue(top);
    else if (bottom > bar->value() + viewport()->height())
        bar->setValue(std::min(top, bottom - viewport()->height()));
}

void VaultListView::setFocusPredecessor(QWidget* widget)
{
    if (m_focusPredecessor)
        m_focusPredecessor->removeEventFilter(this);
    m_focusPredecessor = widget;
    widget->installEventFilter(this);
}

bool VaultListView::focusNextPrevChild(bool next)
{
    QWidget* focus = QApplication::focusWidget();
    // The list itself stands after its last row: Shift+Tab from there comes back to that row.
    if (focus == this && !next && focusSlot(lastSlot(), false))
        return true;
    if (!focus || !viewport()->isAncestorOf(focus))
        return QAbstractScrollArea::focusNextPrevChild(next);
    QWidget* shown = focus;
    while (shown->parentWidget() != viewport())
        shown = shown->parentWidget();
    const QList<QWidget*> stops = tabStopsOf(shown);
    const qsizetype at = stops.indexOf(focus);
    const std::optional<Slot> slot = slotOf(shown);
    if (at < 0 || !slot)
        return QAbstractScrollArea::focusNextPrevChild(next);
    const qsizetype to = next ? at + 1 : at - 1;
    if (to >= 0 && to < stops.size()) {
        stops.at(to)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    // Before the first card or past the last row, the keyboard leaves the list along the window's chain.
    return focusSlot(neighbourOf(*slot, next), next) || QAbstractScrollArea::focusNextPrevChild(next);
}

std::optional<VaultListView::Slot> VaultListView::slotOf(const QWidget* shown) const
{
    // A shown card or row stands where its slot's content is, less the scrolled distance.
    const int top = shown->y() + verticalScrollBar()->value();
    for (int column = 0; column < 2; ++column) {
        const std::vector<Run>& runs = m_runs[column];
        const auto run = std::partition_point(runs.begin(), runs.end(),
                                              [top](const Run& candidate) { return candidate.bottom() < top; });
        if (run == runs.end() || run->top > top)
            continue;
        const Slot slot{column, std::size_t(run - runs.begin()), (top - run->top) / (run->height + kRowGap)};
        if (widgetAt(slot) == shown)
            return slot;
    }
    return std::nullopt;
}

QWidget* VaultListView::widgetAt(const Slot& slot) const
{
    const Item item = m_runs[slot.column][slot.run].at(slot.index);
    if (item.entry < 0)
        return m_sections.value(m_source.categoryKey(item.category));
    return m_entries.value(m_source.entryKey(item.category, item.entry));
}

std::optional<VaultListView::Slot> VaultListView::neighbourOf(const Slot& slot, bool next) const
{
    const std::vector<Run>& runs = m_runs[slot.column];
    if (next) {
        if (slot.index + 1 < runs[slot.run].count)
            return Slot{slot.column, slot.run, slot.index + 1};
        if (slot.run + 1 < runs.size())
            return Slot{slot.column, slot.run + 1, 0};
        return slot.column == 0 && !m_runs[1].empty() ? std::optional(Slot{1, 0, 0}) : std::nullopt;
    }
    if (slot.index > 0)
        return Slot{slot.column, slot.run, slot.index - 1};
    if (slot.run > 0)
        return Slot{slot.column, slot.run - 1, runs[slot.run - 1].count - 1};
    if (slot.column == 0 || m_runs[0].empty())
        return std::nullopt;
    return Slot{0, m_runs[0].size() - 1, m_runs[0].back().count - 1};
}

std::optional<VaultListView::Slot> VaultListView::firstSlot() const
{
    return m_runs[0].empty() ? std::nullopt : std::optional(Slot{0, 0, 0});
}

std::optional<VaultListView::Slot> VaultListView::lastSlot() const
{
    const int column = m_runs[1].empty() ? 0 : 1;
    const std::vector<Run>& runs = m_runs[column];
    return runs.empty() ? std::nullopt : std::optional(Slot{column, runs.size() - 1, runs.back().count - 1});
}

bool VaultListView::focusSlot(std::optional<Slot> slot, bool next)
{
    for (; slot; slot = neighbourOf(*slot, next)) {
        const Item item = m_runs[slot->column][slot->run].at(slot->index);
        scrollToShow(item.top, item.top + item.height);
        updateWidgets(false);
        QWidget* shown = widgetAt(*slot);
        const QList<QWidget*> stops = shown ? tabStopsOf(shown) : QList<QWidget*>();
        if (!stops.isEmpty()) {
            (next ? stops.first() : stops.last())->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return false;
}

void VaultListView::scrollContentsBy(int, int)
{
    updateWidgets(false);
    viewport()->update();
}

void VaultListView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (!m_layoutHeld)
        relayout();
}

void VaultListView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    const int top = verticalScrollBar()->value();
    const int bottom = top + viewport()->height();
    for (qsizetype category = 0; category < qsizetype(m_cards.size()); ++category) {
        const CardBox& card = m_cards[category];
        if (card.bottom < top || card.top > bottom)
            continue;
        // A card reaching far past the view is drawn as far as its corners would show: in view, it
        // looks the same.
        const int beyond = kCardRadius + 4;
        const int boxTop = std::max(card.top - top, -beyond);
        const int boxBottom = std::min(card.bottom - top, viewport()->height() + beyond);
        const QRect box(columnX(card.column), boxTop, columnWidth(), boxBottom - boxTop);
        const bool dragged = m_drag.active && m_drag.category == category;
        OutlinedBox::paint(painter, box, kCardRadius, AppColors::surface(),
                           QPen(dragged ? AppColors::primary() : AppColors::outlineVariant(), dragged ? 2 : 1));
    }
    if (m_drag.active && m_drag.targetGap >= 0) {
        const QList<qsizetype> cards = columnCards(m_drag.category);
        const CardBox& dragged = m_cards[m_drag.category];
        QList<qsizetype> others = cards;
        others.removeOne(m_drag.category);
        int y = 0;
        if (others.isEmpty())
            y = dragged.top;
        else if (m_drag.targetGap == 0)
            y = m_cards[others.first()].top - kCardGap / 2;
        else
            y = m_cards[others.at(std::min<qsizetype>(m_drag.targetGap, others.size()) - 1)].bottom + kCardGap / 2;
        painter.setPen(QPen(AppColors::primary(), 3, Qt::SolidLine, Qt::RoundCap));
        const int x = columnX(dragged.column);
        painter.drawLine(x + 8, y - top, x + columnWidth() - 8, y - top);
    }
}

QList<qsizetype> VaultListView::columnCards(qsizetype category) const
{
    QList<qsizetype> cards;
    const int column = columnOf(category);
    for (qsizetype other = 0; other < qsizetype(m_cards.size()); ++other) {
        if (columnOf(other) == column)
            cards.append(other);
    }
    return cards;
}

bool VaultListView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_focusPredecessor && event->type() == QEvent::KeyPress) {
        // Tab from the control before the list comes to the first card, however far the list stands
        // scrolled and whether or not that card has a widget.
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool tab = key->key() == Qt::Key_Tab &&
                         !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
        return (tab && isVisible() && focusSlot(firstSlot(), true)) || QAbstractScrollArea::eventFilter(watched, event);
    }
    auto* section = watched->parent() ? qobject_cast<CategorySection*>(watched->parent()) : nullptr;
    if (!section || !m_source.canReorder())
        return QAbstractScrollArea::eventFilter(watched, event);
    auto position = [&](QEvent* mouseEvent) {
        return static_cast<QWidget*>(watched)->mapTo(viewport(),
                                                     static_cast<QMouseEvent*>(mouseEvent)->position().toPoint());
    };
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            if (const qsizetype category = categoryOf(section); category >= 0)
                pressOnHeader(category, position(event));
        }
        break;
    case QEvent::MouseMove:
        moveDrag(position(event));
        break;
    case QEvent::MouseButtonRelease:
        finishDrag();
        break;
    default:
        break;
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void VaultListView::pressOnHeader(qsizetype category, const QPoint& viewportPosition)
{
    m_drag = {category, viewportPosition, false, -1};
    if (!m_wide)
        m_longPress->start();
}

void VaultListView::moveDrag(const QPoint& viewportPosition)
{
    if (m_drag.category < 0)
        return;
    if (!m_drag.active) {
        if ((viewportPosition - m_drag.pressPosition).manhattanLength() < QApplication::startDragDistance())
            return;
        if (!m_wide) {
            // Moving before the long press ends is no drag in the narrow list.
            m_longPress->stop();
            m_drag = {};
            return;
        }
        m_drag.active = true;
    }
    QScrollBar* bar = verticalScrollBar();
    if (viewportPosition.y() < kAutoScrollZone)
        bar->setValue(bar->value() - kAutoScrollStep);
    else if (viewportPosition.y() > viewport()->height() - kAutoScrollZone)
        bar->setValue(bar->value() + kAutoScrollStep);
    const int y = viewportPosition.y() + bar->value();
    int gap = 0;
    for (const qsizetype other : columnCards(m_drag.category)) {
        if (other != m_drag.category && (m_cards[other].top + m_cards[other].bottom) / 2 < y)
            ++gap;
    }
    m_drag.targetGap = gap;
    viewport()->update();
}

void VaultListView::finishDrag()
{
    m_longPress->stop();
    const Drag drag = std::exchange(m_drag, {});
    viewport()->update();
    if (!drag.active || drag.targetGap < 0)
        return;
    const qsizetype from = columnCards(drag.category).indexOf(drag.category);
    const qsizetype to = drag.targetGap;
    if (from != to)
        moveWithinColumn(drag.category, from, to);
}

void VaultListView::moveByKeys(CategorySection* section, int step)
{
    const qsizetype category = categoryOf(section);
    if (category < 0 || !m_source.canReorder())
        return;
    const QList<qsizetype> cards = columnCards(category);
    const qsizetype from = cards.indexOf(category);
    const qsizetype to = from + step;
    if (to < 0 || to >= cards.size())
        return;
    const QString key = m_source.categoryKey(category);
    moveWithinColumn(category, from, to);
    // The card keeps its widget, and with it the focus; the keyboard follows it out of view.
    for (qsizetype moved = 0; moved < m_source.categoryCount(); ++moved) {
        if (m_source.categoryKey(moved) == key) {
            revealEntry(moved, -1);
            break;
        }
    }
}

void VaultListView::moveWithinColumn(qsizetype category, qsizetype from, qsizetype to)
{
    if (m_twoColumns)
        m_source.reorder(columnOf(category), from, to);
    else
        m_source.reorder(-1, from, to > from ? to + 1 : to);
}

qsizetype VaultListView::categoryOf(CategorySection* section) const
{
    const QString key = m_sections.key(section);
    if (key.isEmpty())
        return -1;
    for (qsizetype category = 0; category < qsizetype(m_cards.size()); ++category) {
        if (m_source.categoryKey(category) == key)
            return category;
    }
    return -1;
}
