#pragma once

#include <QList>
#include <QWidget>
#include <optional>

class QAbstractButton;
class QKeyEvent;

// The passcode keypad: four rows 1 2 3 / 4 5 6 / 7 8 9 / an empty place, 0, backspace, every key a
// round button. A scalable keypad shrinks as a whole when its space is smaller than its natural
// size; no keypad ever grows beyond it.
class PasscodeKeypad : public QWidget
{
    Q_OBJECT

public:
    PasscodeKeypad(int keyDiameter, int gap, QWidget* parent = nullptr);

    void setScalable(bool scalable);

    // The ASCII digit a key press types, from the number row or the numeric keypad; none for
    // anything else, a shifted digit key (a symbol) and a held key's repeats included.
    static std::optional<char> typedDigit(const QKeyEvent& event);

    QAbstractButton* digitKey(int digit) const;
    QAbstractButton* backspaceKey() const;
    // The diameter the keys have at the keypad's current size.
    int keyDiameter() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void digitPressed(char digit);
    void backspacePressed();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeKeys();

    int m_keyDiameter;
    int m_gap;
    bool m_scalable = false;
    QList<QAbstractButton*> m_digitKeys;
    QAbstractButton* m_backspaceKey;
};
