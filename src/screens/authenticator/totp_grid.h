#pragma once

#include <QList>
#include <QWidget>

class TotpCard;

// The scrolled content of the authenticator tab: the search field at the top, then the account
// cards in rows, or the no-results view in their place, all centred at the width the grid
// geometry gives.
class TotpGrid : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kTopPadding = 16;
    static constexpr int kHeaderGap = 16;
    // Room below the cards for the floating add button.
    static constexpr int kBottomPadding = 88;

    TotpGrid(QWidget* header, QWidget* noResults, QWidget* parent = nullptr);

    // The cards in the order shown; the grid does not own them.
    void setCards(const QList<TotpCard*>& cards);
    const QList<TotpCard*>& cards() const { return m_cards; }
    // Places everything again, for cards whose height changed.
    void relayout();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_header;
    QWidget* m_noResults;
    QList<TotpCard*> m_cards;
};
