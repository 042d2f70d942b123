#pragma once

#include "core/links/vault_tab_state.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

// The vault tab's operations on categories: add, rename, delete, reorder and pin to the top.
// Names compare exactly, letter case included. Messages go out through the tab state's notice().
class VaultCategoryOperations
{
public:
    // Asks whether to delete the category with that name and number of entries.
    using ConfirmDelete = std::function<void(const QString& name, qsizetype entryCount, const VaultAnswer& answer)>;

    explicit VaultCategoryOperations(VaultTabState& state) : m_state(&state) {}

    // Adds the trimmed name first, empty. False for a blank name or one that exists.
    bool addCategory(const QString& name);
    // Renames in place, keeping the entries and their order; the authenticator links of the
    // entries follow. False when nothing was renamed: a blank or unchanged name, a name another
    // category has, or a category that is gone.
    // The names are taken by value: the caller may hand in names of the categories this replaces.
    bool renameCategory(QString oldName, QString newName);
    // Asks, deletes the category with its entries, and unlinks their authenticator accounts.
    void deleteCategory(const QString& name, const ConfirmDelete& confirm);

    // Dragging is offered only while the search field holds nothing but spaces.
    static bool canReorderCategories(const QString& searchText);
    // A drop in the single list, `newIndex` counting the gap before the dragged category left.
    void moveInList(qsizetype oldIndex, qsizetype newIndex);
    // A drop within the left (even display positions) or the right (odd) column of the wide
    // layout, both indexes counting within that column.
    void moveInEvenColumn(qsizetype oldIndex, qsizetype newIndex);
    void moveInOddColumn(qsizetype oldIndex, qsizetype newIndex);
    // The display order of two columns: position i takes the name at i / 2 of the even list for an
    // even i, of the odd one for an odd i.
    static QStringList mergeColumns(const QStringList& evenNames, const QStringList& oddNames);
    // Puts the categories in this order. Categories the list does not name (another writer added
    // them meanwhile) keep their order after the named ones; names that are gone are skipped.
    void applyOrder(const QStringList& names);
    // Moves the category first; false when there is no such category.
    bool pinFirst(const QString& name);

private:
    QStringList names() const;
    void moveInColumn(int parity, qsizetype oldIndex, qsizetype newIndex);

    QPointer<VaultTabState> m_state;
};
