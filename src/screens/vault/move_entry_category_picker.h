#pragma once

#include "ui/dialogs/dialog_card.h"

#include <QStringList>

class EmptyState;
class QLineEdit;
class QListWidget;
class QListWidgetItem;

// Chooses the category an entry moves to: a search field over the names and the list of names
// that match it; a click on a name, or Return or Space on the focused one, closes the dialog
// with it.
class MoveEntryCategoryPicker : public DialogCard
{
    Q_OBJECT

public:
    MoveEntryCategoryPicker(QWidget* parent, QStringList categoryNames);

signals:
    void categoryChosen(const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateList();
    void choose(const QListWidgetItem* item);

    QStringList m_categoryNames;
    QString m_searchQuery;
    QString m_chosen;
    QLineEdit* m_search;
    QListWidget* m_list;
    EmptyState* m_noResults;
};
