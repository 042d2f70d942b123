#pragma once

#include "screens/authenticator/totp_card.h"

#include <QHash>
#include <QWidget>
#include <array>
#include <vector>

// What the grid shows, asked by position: the accounts after the search, in the order shown.
class TotpGridSource
{
public:
    virtual ~TotpGridSource() = default;

    virtual qsizetype cardCount() const = 0;
    // The account's id: names its card across changes of the list.
    virtual QString cardKey(qsizetype index) const = 0;
    // TotpCard::shapeOf() of the account as shown.
    virtual int cardShape(qsizetype index) const = 0;
    virtual void bindCard(TotpCard* card, qsizetype index) = 0;
};

// The scrolled content of the authenticator tab: the search field at the top, then the account
// cards in rows, or the no-results view in their place, all centred at the width the grid
// geometry gives. It is as tall as all the cards, but only the cards in and near the scroll area's
// view have widgets, taken from a pool and given back when they scroll away or the search drops
// their account; a card with the focus stays while its account is shown.
class TotpGrid : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kTopPadding = 16;
    static constexpr int kHeaderGap = 16;
    // Room below the cards for the floating add button.
    static constexpr int kBottomPadding = 88;

    TotpGrid(TotpGridSource& source, QWidget* header, QWidget* noResults, QWidget* parent = nullptr);

    // The list changed: places everything again and binds every card anew.
    void reload();
    // Places everything again, for cards whose height changed.
    void relayout();
    // The cards that have widgets, in the order shown.
    QList<TotpCard*> cards() const;
    TotpCard* card(const QString& id) const { return m_cards.value(id); }
    // Where the card at that position stands, in the grid's coordinates.
    QRect cardRect(qsizetype index) const;

signals:
    void openRequested(const QString& id);
    void revealToggled(const QString& id);
    void copyRequested(const QString& id);
    void deleteRequested(const QString& id);
    // The cards in view may have changed or moved: a scroll, a resize or another list.
    void cardsPlaced();

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateCards(bool rebindAll);
    TotpCard* takeCard();
    void giveBack(TotpCard* card);
    int heightOf(int shape);
    void watchViewport();

    TotpGridSource& m_source;
    QWidget* m_header;
    QWidget* m_noResults;
    QWidget* m_viewport = nullptr;
    int m_columns = 1;
    int m_cardWidth = 0;
    int m_left = 0;
    // The top and height of each row of cards.
    std::vector<std::pair<int, int>> m_rows;
    // Card heights by shape, measured on a card outside the window; 0 until measured.
    std::array<int, TotpCard::kShapeCount> m_heights{};
    TotpCard* m_measure = nullptr;
    // The cards with widgets by account id, and in the order shown.
    QHash<QString, TotpCard*> m_cards;
    std::vector<TotpCard*> m_ordered;
    std::vector<TotpCard*> m_pool;
    bool m_updating = false;
};
