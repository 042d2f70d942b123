#pragma once

#include <QFrame>
#include <QPointer>
#include <functional>

class IconButton;
class ModalOverlay;
class TextLabel;
class QScrollArea;
class QVBoxLayout;

// A modal panel that slides up from the bottom of the page of the given parent: full width on
// narrow windows, at most 640 pixels wide and centred on wide ones, its content scrolling when
// it is taller than the window allows. It ends with closed(), once, whoever closes it; pages
// that need an answer connect their content's own signals and call dismiss() themselves.
// Like a dialog it never outlives its parent and says nothing when it goes with it.
class BottomSheet : public QFrame
{
    Q_OBJECT

public:
    explicit BottomSheet(QWidget* parent, const QString& title = {});

    void setTitle(const QString& title);
    // Takes ownership of the content.
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }
    void setCloseButtonVisible(bool visible);
    // Escape, the scrim and the close button close the sheet; on by default. A sheet that is not
    // dismissible shows no close button and ends only through dismiss().
    void setDismissible(bool dismissible);
    // Asked at a click outside the sheet, which covers everything around it, where the click would
    // close it: answering true keeps the sheet open, as one does that holds what the user typed for
    // its own Save. Escape and the close button still close it.
    void setKeptOnClickOutside(std::function<bool()> kept);
    void setInitialFocus(QWidget* widget);

    void open();
    void dismiss();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    ModalOverlay* m_overlay;
    QVBoxLayout* m_layout;
    QWidget* m_header;
    TextLabel* m_title;
    IconButton* m_closeButton;
    QScrollArea* m_scrollArea;
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_initialFocus;
    bool m_closed = false;
};
