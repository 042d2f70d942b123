#pragma once

#include "core/totp/totp_store.h"

#include <QWidget>
#include <functional>
#include <optional>

class QLineEdit;
class QListWidget;
class QStackedWidget;
class EmptyState;

// The searchable list of vault entries in the picker sheet; a chosen row answers chosen(). As in
// every picker of the app, Down in the search goes into the list, Return chooses the current row,
// and the list is one stop of the Tab cycle.
class VaultEntryPickerSheet : public QWidget
{
    Q_OBJECT

public:
    explicit VaultEntryPickerSheet(QList<VaultEntryRef> choices, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return m_search; }
    QList<VaultEntryRef> shownChoices() const { return m_shown; }

signals:
    void chosen(const VaultEntryRef& entry);

private:
    void showMatches();

    QList<VaultEntryRef> m_choices;
    QList<VaultEntryRef> m_shown;
    QString m_query;
    QLineEdit* m_search;
    QStackedWidget* m_results;
    QListWidget* m_list;
    EmptyState* m_noResults;
};

// Lets the user choose the vault entry to link an account to, from the stored vault document.
// `done` gets the choice, or none when the vault has no titled entry (after a message) or the
// sheet was dismissed; nothing once `context` is gone.
void pickVaultEntry(QWidget* context, std::function<void(std::optional<VaultEntryRef>)> done);
