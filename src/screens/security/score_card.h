#pragma once

#include "ui/controls/card.h"

class ScoreGauge;
class TextLabel;

// The security score: a ring and a bar filled to the score in the score's colour, the number in
// the ring and the score's label beside it.
class ScoreCard : public Card
{
    Q_OBJECT

public:
    explicit ScoreCard(QWidget* parent = nullptr);

    void setScore(int score, const QString& label, const QColor& color);
    // The ring is larger on wide windows.
    void setLarge(bool large);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    ScoreGauge* m_ring;
    ScoreGauge* m_bar;
    TextLabel* m_label;
    TextLabel* m_keepImproving;
    TextLabel* m_improving;
};
