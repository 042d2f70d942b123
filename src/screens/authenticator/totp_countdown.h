#pragma once

#include <QWidget>

class TextLabel;

// The thin bar and the "seconds remaining" text under a code. Both turn orange for the last five
// seconds of the code.
class TotpCountdown : public QWidget
{
    Q_OBJECT

public:
    // Fewer than this many seconds left count as running out.
    static constexpr int kWarningBelowSeconds = 6;

    explicit TotpCountdown(QWidget* parent = nullptr);

    void setRemaining(int secondsLeft, int period);
    // The bar's fill, 0 to 1.
    double fraction() const { return m_fraction; }
    bool isWarning() const { return m_warning; }
    QColor barColor() const;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void retranslate();

    TextLabel* m_text;
    int m_secondsLeft = 0;
    double m_fraction = 0;
    bool m_warning = false;
};
