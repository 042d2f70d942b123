#pragma once

#include <QColor>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// Looks that belong to one kind of widget rather than to every widget of its class. Each sets the
// widget's own style sheet: the application's sheet, which every widget is matched against, stays
// as small as it is.
namespace WidgetStyles {

// Corner radii of the shapes below.
constexpr int kCornerSmall = 8;
constexpr int kCornerMedium = 10;
constexpr int kCornerLarge = 12;
constexpr int kCornerPanel = 16;

// A filled circle `diameter` pixels across, its text (an initial) in `text`: avatars, initials,
// bullets and round buttons.
void setDisc(QWidget* widget, int diameter, const QColor& fill, const QColor& text = {});
// A filled square `side` pixels across with rounded corners, around an icon or a short code.
void setTile(QWidget* widget, int side, int corner, const QColor& fill, const QColor& text = {});

enum class Chip {
    Tag,    // beside a name: the current device, the kind of an issue
    Pill,   // rounder, for a priority
    Status, // the vault's state beside its title
    Note,   // a sentence set apart inside a card
};
// A short text on a rounded fill.
void setChip(QLabel* label, Chip chip, const QColor& fill);

// A frame filled with rounded corners and, when `border` is valid, a line around it; what it holds
// keeps its own look. The frame is told apart by its object name, which must be set.
void setPanel(QFrame* frame, int corner, const QColor& fill, const QColor& border = {});

enum class FilledField {
    Search, // the quick search
    Form,   // the sign-in forms
    Code,   // the verification code
};
// A text field drawn as a filled area without an outline.
void setFilledField(QLineEdit* field, FilledField kind);

// An outlined button whose text and outline take `color`.
void setOutlineColor(QPushButton* button, const QColor& color);
// The buttons of a danger zone, outlined in the error colour.
void setDangerButton(QPushButton* button);
// The sign-in providers' buttons, white whatever the scheme as the providers ask.
void setProviderButton(QPushButton* button);
// One segment of a switch between two pages; the selected one stands out.
void setSegment(QPushButton* button, bool selected);
// A box tinted in `color` that reads as a link, such as an address to write to.
void setLinkBox(QPushButton* button, const QColor& color);
// A flat row of a list of choices, its icon and text at the start.
void setChoiceRow(QPushButton* button);

// A thin line between rows, or beside a caption.
void setDivider(QFrame* line);
// The quiet zone a scanner needs around a QR code: white whatever the scheme.
void setQrBackground(QWidget* widget);
// Each hidden character shown as a round bullet.
void setBulletMask(QLineEdit* field);

} // namespace WidgetStyles
