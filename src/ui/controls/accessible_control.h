#pragma once

#include <QAccessible>

class AppLocalizations;
class QWidget;

// What assistive technology reads for the widgets Qt cannot describe by itself: a widget that acts
// as a control without being one of Qt's own (a clickable line of text, a card, a tab of the
// navigation) gets a role, and the roles that are pressed get a press action that does what Space
// does; a checkable button keeps its checked state under any role; a field without a label and a
// scrolled region get their name from the catalogue, kept in the current language.
namespace AccessibleControl {

using Message = QString (AppLocalizations::*)() const;

void setRole(QWidget* widget, QAccessible::Role role);
// For a widget given a role: whether it is the selected one of its group (the tab shown, say).
// Assistive technology says "selected" in its own language, as it does for Qt's own tabs.
void setSelected(QWidget* widget, bool selected);
void nameAfter(QWidget* widget, Message message);
// A scrolled region of a page, named after what it shows.
void markRegion(QWidget* area, Message title);
void markRegion(QWidget* area, const QString& title);

} // namespace AccessibleControl
