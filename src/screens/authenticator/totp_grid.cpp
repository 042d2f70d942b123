/*
 * Lays out the authenticator list and keeps widgets only for the cards near the view. relayout()
 * measures each row from the source's card shapes and sets the grid's height. updateCards() then
 * picks the rows that overlap the view plus half a view on either side, gives back cards that fell
 * outside to a pool, binds fresh ones and places them by cardRect(). It also chains the tab order
 * on from the header. Scrolls, viewport resizes and width changes all lead to these two steps, and
 * m_updating stops a nested pass while cards are being placed.
 */
#include "screens/authenticator/totp_grid.h"

#include "screens/authenticator/totp_grid_geometry.h"
#include "ui/controls/focus_within.h"

#include <QApplication>
#include <QEvent>
#include <QResizeEvent>
#include <QStyle>
#include <algorithm>

namespace {

// Cards kept for reuse beyond the ones in view.
constexpr std::size_t kMaxPooledCards = 24;

} // namespace

TotpGrid::TotpGrid(TotpGridSource& source, QWidget* header, QWidget* noResults, QWidget* parent)
    : QWidget(parent), m_source(source), m_header(header), m_noResults(noResults)
{
    m_header->setParent(this);
    m_noResults->setParent(this);
}

void TotpGrid::reload()
{
    relayout();
    updateCards(true);
}

QList<TotpCard*> TotpGrid::cards() const
{
    return QList<TotpCard*>(m_ordered.cbegin(), m_ordered.cend());
}

QRect TotpGrid::cardRect(qsizetype index) const
{
    // The row is index / columns and the column is index % columns: with 3 columns, index 7 is row
    // 2, column 1. A negative index, or one past the last row, gives an empty rect. visualRect
    // mirrors the area in a right-to-left layout.
    const auto row = std::size_t(index / m_columns);
    if (index < 0 || row >= m_rows.size())
        return {};
    const int column = int(index % m_columns);
    const QRect area(m_left + column * (m_cardWidth + TotpGridGeometry::kSpacing), m_rows[row].first, m_cardWidth,
                     m_rows[row].second);
    return QStyle::visualRect(layoutDirection(), rect(), area);
}

void TotpGrid::relayout()
{
    const int width = this->width();
    const TotpGridGeometry geometry = TotpGridGeometry::forWidth(width);
    m_columns = geometry.columns;
    m_cardWidth = geometry.cardWidth;
    // At width 800: 2 columns, margin 32, content 800 starting at 0, so cards start at 32, inner
    // is 736 and each card is (736 − 12) / 2 = 362 wide.
    m_left = geometry.contentLeft(width) + geometry.margin;
    const int inner = geometry.contentWidth - 2 * geometry.margin;
    const auto place = [&](QWidget* widget, const QRect& area) {
        widget->setGeometry(QStyle::visualRect(layoutDirection(), rect(), area));
    };
    int y = kTopPadding;
    const int headerHeight = m_header->sizeHint().height();
    place(m_header, QRect(m_left, y, inner, headerHeight));
    y += headerHeight + kHeaderGap;

    const qsizetype count = m_source.cardCount();
    m_noResults->setVisible(count == 0);
    if (count == 0) {
        const int height = m_noResults->sizeHint().height();
        place(m_noResults, QRect(m_left, y, inner, height));
        y += height;
    }
    m_rows.clear();
    // The row count is rounded up: 7 cards in 3 columns make 3 rows.
    m_rows.reserve(std::size_t((count + m_columns - 1) / m_columns));
    for (qsizetype start = 0; start < count; start += m_columns) {
        int rowHeight = 0;
        // A row is as tall as its tallest card, and cardRect() gives every card in that row this
        // height.
        for (qsizetype index = start; index < std::min(start + m_columns, count); ++index)
            rowHeight = std::max(rowHeight, heightOf(m_source.cardShape(index)));
        m_rows.emplace_back(y, rowHeight);
        y += rowHeight + TotpGridGeometry::kSpacing;
    }
    // The loop added spacing after the last row too; take it back so that only kBottomPadding
    // follows the cards.
    if (count > 0)
        y -= TotpGridGeometry::kSpacing;
    setMinimumHeight(y + kBottomPadding);
    updateCards(false);
}

void TotpGrid::updateCards(bool rebindAll)
{
    // Setting geometry or showing cards can raise events that lead back here; the nested call is
    // dropped.
    if (m_updating)
        return;
    m_updating = true;
    watchViewport();
    // The part of the grid in the scroll area's view, and half a view above and below it.
    const int top = m_viewport ? -y() : 0;
    const int viewHeight = m_viewport ? m_viewport->height() : height();
    const int low = top - viewHeight / 2;
    const int high = top + viewHeight + viewHeight / 2;
    // m_rows is sorted by top, so a binary search finds the first row whose bottom reaches low and
    // the first row whose top lies past high.
    const auto firstRow = std::partition_point(m_rows.begin(), m_rows.end(),
                                               [low](const auto& row) { return row.first + row.second < low; });
    const auto endRow =
        std::partition_point(firstRow, m_rows.end(), [high](const auto& row) { return row.first <= high; });
    const qsizetype count = m_source.cardCount();
    const qsizetype first = qsizetype(firstRow - m_rows.begin()) * m_columns;
    // Row positions times columns give card indices; the last row may be short, so end is capped
    // by count.
    const qsizetype end = std::min(count, qsizetype(endRow - m_rows.begin()) * m_columns);

    // Account id to position, for every card that should have a widget after this pass.
    QHash<QString, qsizetype> wanted;
    wanted.reserve(end - first + 1);
    for (qsizetype index = first; index < end; ++index)
        wanted.insert(m_source.cardKey(index), index);
    // A card with the focus stays where its account is still shown, so the focus is not lost.
    for (auto it = m_cards.cbegin(); it != m_cards.cend(); ++it) {
        if (wanted.contains(it.key()) || !hasFocusWithin(it.value()))
            continue;
        // A linear search over the whole list. If the account is no longer listed, the card is not
        // wanted and is given back below.
        for (qsizetype index = 0; index < count; ++index) {
            if (m_source.cardKey(index) == it.key()) {
                wanted.insert(it.key(), index);
                break;
            }
        }
    }

    bool changed = false;
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        if (wanted.contains(it.key())) {
            ++it;
            continue;
        }
        giveBack(it.value());
        it = m_cards.erase(it);
        changed = true;
    }
    std::vector<std::pair<qsizetype, TotpCard*>> ordered;
    ordered.reserve(std::size_t(wanted.size()));
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        TotpCard* card = m_cards.value(it.key());
        const bool fresh = !card;
        if (fresh) {
            card = takeCard();
            m_cards.insert(it.key(), card);
            changed = true;
        }
        // A card kept from the last pass keeps its binding unless rebindAll is set. reload() sets
        // it because the account behind an id may have changed.
        if (fresh || rebindAll)
            m_source.bindCard(card, it.value());
        card->setGeometry(cardRect(it.value()));
        if (card->isHidden())
            card->show();
        ordered.emplace_back(it.value(), card);
    }
    // QHash iteration has no order, so the cards are sorted by position before the shown order and
    // the tab order are built from them.
    std::sort(ordered.begin(), ordered.end());
    m_ordered.clear();
    for (const auto& [index, card] : ordered)
        m_ordered.push_back(card);
    // The tab order is rebuilt only when the set of cards changed or every card was rebound.
    if (changed || rebindAll) {
        QWidget* previous = m_header;
        for (TotpCard* card : m_ordered)
            previous = card->followInTabOrder(previous);
    }
    m_updating = false;
    // Emitted after every pass that was not dropped, even if nothing moved.
    emit cardsPlaced();
}

TotpCard* TotpGrid::takeCard()
{
    // The connections are made once, when a card is created, and read card->item() when they fire.
    // A reused card therefore reports whichever account it is bound to now.
    if (!m_pool.empty()) {
        TotpCard* card = m_pool.back();
        m_pool.pop_back();
        return card;
    }
    auto* card = new TotpCard(this);
    connect(card, &TotpCard::openRequested, this, [this, card] { emit openRequested(card->item().id); });
    connect(card, &TotpCard::revealToggled, this, [this, card] { emit revealToggled(card->item().id); });
    connect(card, &TotpCard::copyRequested, this, [this, card] { emit copyRequested(card->item().id); });
    connect(card, &TotpCard::deleteRequested, this, [this, card] { emit deleteRequested(card->item().id); });
    return card;
}

void TotpGrid::giveBack(TotpCard* card)
{
    card->hide();
    // The pool holds at most kMaxPooledCards cards; further cards are deleted.
    if (m_pool.size() < kMaxPooledCards)
        m_pool.push_back(card);
    else
        // Later: the card may be the one whose click is being answered.
        card->deleteLater();
}

int TotpGrid::heightOf(int shape)
{
    // Heights are cached per shape, with 0 meaning not yet measured; at() throws for a shape
    // outside the array.
    int& height = m_heights.at(std::size_t(shape));
    if (height > 0)
        return height;
    if (!m_measure) {
        // Inside the grid, so that it inherits what the shown cards inherit.
        m_measure = new TotpCard(this);
        m_measure->hide();
    }
    // A sample account carrying only the parts that the shape's flags name: a subtitle, a link, or
    // the revealed state.
    TotpItem item;
    item.issuer = QStringLiteral("Issuer");
    if (shape & TotpCard::WithSubtitle)
        item.label = QStringLiteral("label");
    if (shape & TotpCard::Linked)
        item.setLink(QStringLiteral("Category"), QStringLiteral("Title"));
    m_measure->setItem(item);
    m_measure->setRevealed(shape & TotpCard::Revealed);
    m_measure->ensurePolished();
    height = m_measure->sizeHint().height();
    return height;
}

void TotpGrid::watchViewport()
{
    // The parent is taken as the scroll area's viewport. It is checked again on each pass, so the
    // filter follows the grid to a new parent.
    QWidget* viewport = parentWidget();
    if (viewport == m_viewport)
        return;
    if (m_viewport)
        m_viewport->removeEventFilter(this);
    m_viewport = viewport;
    if (m_viewport)
        m_viewport->installEventFilter(this);
}

void TotpGrid::changeEvent(QEvent* event)
{
    // Another language or font may measure the cards otherwise.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::FontChange ||
        event->type() == QEvent::StyleChange) {
        // Clears every cached height so each shape is measured again with the new text or style.
        m_heights = {};
        relayout();
    }
    QWidget::changeEvent(event);
}

bool TotpGrid::eventFilter(QObject* watched, QEvent* event)
{
    // A taller or shorter view changes which rows are near it.
    if (watched == m_viewport && event->type() == QEvent::Resize)
        updateCards(false);
    return QWidget::eventFilter(watched, event);
}

void TotpGrid::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // A scroll moves the grid, which changes the rows in view.
    updateCards(false);
}

void TotpGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A new width can change the columns and card widths, so everything is placed again. A change
    // in height alone only changes which cards are in view.
    if (event->oldSize().width() != width())
        relayout();
    else
        updateCards(false);
}
