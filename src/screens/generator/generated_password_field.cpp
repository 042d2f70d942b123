#include "screens/generator/generated_password_field.h"

#include "core/clipboard/clipboard_service.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDebug>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

GeneratedPasswordField::GeneratedPasswordField(QWidget* parent) : QLineEdit(parent)
{
    setReadOnly(true);
    setFrame(false);
}

void GeneratedPasswordField::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (auto* copy = menu->findChild<QAction*>(QStringLiteral("edit-copy"))) {
        disconnect(copy, &QAction::triggered, nullptr, nullptr);
        connect(copy, &QAction::triggered, this, &GeneratedPasswordField::copySelection);
    }
    menu->popup(event->globalPos());
}

void GeneratedPasswordField::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void GeneratedPasswordField::mouseReleaseEvent(QMouseEvent* event)
{
    // The field is read-only and drags nothing, so on this button the line edit's own handling
    // would only copy the selection to the primary selection.
    if (event->button() == Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void GeneratedPasswordField::copySelection()
{
    if (!hasSelectedText())
        return;
    try {
        ClipboardService::copySecret(selectedText());
    } catch (const std::exception& error) {
        qDebug() << "GeneratedPasswordField::copySelection:" << error.what();
    }
}
