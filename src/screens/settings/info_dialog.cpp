#include "screens/settings/info_dialog.h"

#include "ui/controls/accessible_control.h"
#include "ui/dialogs/dialog_card.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>

namespace {

// A body taller than the window (the privacy policy, the terms) is read to its end by the keys
// that scroll a page, while the focus stays on the button, so that Return still closes at once.
void scrollByKeys(QWidget* dialog, QScrollArea* scroll)
{
    QScrollBar* bar = scroll->verticalScrollBar();
    const std::pair<Qt::Key, QAbstractSlider::SliderAction> steps[] = {
        {Qt::Key_Up, QAbstractSlider::SliderSingleStepSub},   {Qt::Key_Down, QAbstractSlider::SliderSingleStepAdd},
        {Qt::Key_PageUp, QAbstractSlider::SliderPageStepSub}, {Qt::Key_PageDown, QAbstractSlider::SliderPageStepAdd},
        {Qt::Key_Home, QAbstractSlider::SliderToMinimum},     {Qt::Key_End, QAbstractSlider::SliderToMaximum},
    };
    for (const auto& [key, action] : steps) {
        auto* shortcut = new QShortcut(key, dialog);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(shortcut, &QShortcut::activated, bar, [bar, action = action] { bar->triggerAction(action); });
    }
}

} // namespace

DialogCard* InfoDialog::open(QWidget* parent, const QString& title, QWidget* body, const QString& buttonText,
                             const QString& buttonObjectName)
{
    auto* dialog = new DialogCard(parent, title);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(body);
    AccessibleControl::markRegion(scroll, title);
    dialog->setContent(scroll);
    scrollByKeys(dialog, scroll);
    // The dialog reads as its message, the texts of its buttons (an address) in their place among
    // its lines, and the keyboard starts on the one thing to do: close it.
    QStringList message;
    for (const QWidget* part : body->findChildren<QWidget*>()) {
        const auto* label = qobject_cast<const QLabel*>(part);
        const auto* button = qobject_cast<const QAbstractButton*>(part);
        const QString text = label ? label->text() : button ? button->text() : QString();
        if (!text.isEmpty())
            message << text;
    }
    AccessibleControl::setRole(dialog, QAccessible::Dialog);
    dialog->setAccessibleName(title);
    dialog->setAccessibleDescription(message.join(u'\n'));
    dialog->setInitialFocus(dialog->addAction(buttonText, DialogCard::ActionRole::Reject, buttonObjectName));
    dialog->setScrimDismisses(true);
    dialog->open();
    return dialog;
}
