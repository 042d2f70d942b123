#pragma once

#include <QWidget>

class QVariantAnimation;

// Six dots that show how many passcode digits are entered: filled in the primary colour for each
// digit, hollow with a grey border for the rest. A wrong passcode shakes the row sideways.
class PasscodeDots : public QWidget
{
    Q_OBJECT

public:
    explicit PasscodeDots(int diameter, QWidget* parent = nullptr);

    void setFilledCount(int count);
    int filledCount() const { return m_filled; }

    // Moves the row along an elastic curve for half a second and back to its place.
    void shake();
    qreal shakeOffset() const { return m_offset; }

    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void tellCount();

    int m_diameter;
    int m_filled = 0;
    qreal m_offset = 0;
    QVariantAnimation* m_shake;
};
