#pragma once

#include "core/totp/totp_code_pass.h"
#include "core/totp/totp_item.h"

#include <QFrame>

class ElidedLabel;
class IconButton;
class LinkedVaultChip;
class QLabel;
class TotpCountdown;

// One account on the authenticator tab: its names, its code (dots until revealed), the reveal,
// copy and delete buttons, the countdown while revealed and the linked entry. The tab keeps a
// card across its reloads and ticks and only updates it, so hover and focus stay where they are,
// and gives it to another account once its own scrolls out of view.
class TotpCard : public QFrame
{
    Q_OBJECT

public:
    // What decides a card's height, besides the fonts: flags of Shape.
    enum Shape {
        Plain = 0,
        WithSubtitle = 1,
        Revealed = 2,
        Linked = 4,
    };
    static constexpr int kShapeCount = 8;

    explicit TotpCard(QWidget* parent = nullptr);

    static int shapeOf(const TotpItem& item, bool revealed);

    const TotpItem& item() const { return m_item; }
    void setItem(const TotpItem& item);
    // None while the tab has not computed one yet.
    void setLiveCode(const std::optional<TotpLiveCode>& live);
    void setRevealed(bool revealed);
    bool isRevealed() const { return m_revealed; }
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return m_highlighted; }
    // What the code line shows now.
    QString shownCode() const;
    TotpCountdown* countdown() const { return m_countdown; }
    // Puts the card after `previous` in the Tab order, its buttons right behind it; gives the last.
    QWidget* followInTabOrder(QWidget* previous);

    // The dots of a hidden code of that length.
    static QString maskFor(const QString& code);

signals:
    void openRequested();
    void revealToggled();
    void copyRequested();
    void deleteRequested();

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showNames();
    void showCode();
    void retranslate();

    TotpItem m_item;
    QString m_code;
    int m_secondsLeft;
    bool m_revealed = false;
    bool m_highlighted = false;
    ElidedLabel* m_title;
    ElidedLabel* m_subtitle;
    QLabel* m_codeText;
    IconButton* m_reveal;
    IconButton* m_copy;
    IconButton* m_delete;
    TotpCountdown* m_countdown;
    LinkedVaultChip* m_chip;
};
