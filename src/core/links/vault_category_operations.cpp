/*
 * Carries out the vault tab's category edits by handing each one to the tab state's apply() as a
 * callable over the category list; that callable returns whether the list changed, and a method
 * counts as done only when apply() answers Written. Renaming and deleting also pass a second
 * callable that moves or drops the authenticator links of the affected entries in the same change,
 * reading entries the first callable copied out. Reordering builds a full name order from a
 * snapshot of the names and applies it to the list as it stands at apply() time.
 */
#include "core/links/vault_category_operations.h"

#include "core/links/vault_link_follow_up.h"

#include <algorithm>

namespace {

// The notice key sent with the clashing name when an add or rename meets a name already taken.
const QString kCategoryExists = QStringLiteral("vaultCategoryExists");

// Exact, case-sensitive match; answers the first index with that name, or -1 when none has it.
qsizetype indexOfName(const QList<VaultCategory>& categories, const QString& name)
{
    for (qsizetype c = 0; c < categories.size(); ++c) {
        if (categories.at(c).name == name)
            return c;
    }
    return -1;
}

} // namespace

bool VaultCategoryOperations::addCategory(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return false;
    bool exists = false;
    const VaultTabState::ApplyResult result = m_state->apply([&](QList<VaultCategory>& categories) {
        exists = indexOfName(categories, trimmed) >= 0;
        if (exists)
            return false;
        categories.prepend(VaultCategory{trimmed, {}});
        return true;
    });
    // The notice goes out after apply() returns, and only when the clash, not a store failure,
    // blocked the change.
    if (exists)
        m_state->tell({kCategoryExists, trimmed});
    return result == VaultTabState::ApplyResult::Written;
}

bool VaultCategoryOperations::renameCategory(QString oldName, QString newName)
{
    const QString trimmed = newName.trimmed();
    // This compares the untrimmed name; a new name that differs only by spaces is caught by
    // `trimmed == oldName` inside the edit.
    if (trimmed.isEmpty() || newName == oldName)
        return false;
    bool exists = false;
    QList<VaultEntry> entries;
    const auto linksFollow = [&](TotpStore::LinkedChange& change, VaultDocument& vault) {
        for (const VaultEntry& entry : std::as_const(entries))
            VaultLinkFollowUp::entryRenamedOrMoved(change, vault, {oldName, entry.title()}, {trimmed, entry.title()});
    };
    const VaultTabState::ApplyResult result = m_state->apply(
        [&](QList<VaultCategory>& categories) {
            const qsizetype index = indexOfName(categories, oldName);
            exists = indexOfName(categories, trimmed) >= 0 && trimmed != oldName;
            if (index < 0 || exists || trimmed == oldName)
                return false;
            categories[index].name = trimmed;
            // Copied only when the rename goes ahead, so `linksFollow` finds nothing to move when
            // the edit declines.
            entries = categories.at(index).entries;
            return true;
        },
        linksFollow);
    if (exists)
        m_state->tell({kCategoryExists, trimmed});
    return result == VaultTabState::ApplyResult::Written;
}

void VaultCategoryOperations::deleteCategory(const QString& name, const ConfirmDelete& confirm)
{
    const VaultCategory* category = m_state->category(name);
    if (!category)
        return;
    // The answer may come after the tab state is gone, so it captures the guarded pointer and the
    // name, not the category pointer.
    confirm(name, category->entries.size(), [state = m_state, name](bool confirmed) {
        if (!state || !confirmed)
            return;
        QList<VaultEntry> removed;
        // The screen learns of a failure through the notice.
        static_cast<void>(state->apply(
            [&](QList<VaultCategory>& categories) {
                // Looked up again by name, since the list may have changed while the question was
                // open.
                const qsizetype index = indexOfName(categories, name);
                if (index < 0)
                    return false;
                removed = categories.takeAt(index).entries;
                return true;
            },
            [&](TotpStore::LinkedChange& change, VaultDocument& vault) {
                for (const VaultEntry& entry : std::as_const(removed))
                    VaultLinkFollowUp::entryDeleted(change, vault, name, entry);
            }));
    });
}

bool VaultCategoryOperations::canReorderCategories(const QString& searchText)
{
    return searchText.trimmed().isEmpty();
}

void VaultCategoryOperations::moveInList(qsizetype oldIndex, qsizetype newIndex)
{
    QStringList order = names();
    if (oldIndex < 0 || oldIndex >= order.size())
        return;
    // `newIndex` counts gaps in the list before removal: for [A,B,C], dropping A into gap 2
    // (between B and C) becomes index 1 and gives [B,A,C].
    if (oldIndex < newIndex)
        --newIndex;
    if (newIndex < 0 || newIndex >= order.size())
        return;
    order.move(oldIndex, newIndex);
    applyOrder(order);
}

void VaultCategoryOperations::moveInEvenColumn(qsizetype oldIndex, qsizetype newIndex)
{
    moveInColumn(0, oldIndex, newIndex);
}

void VaultCategoryOperations::moveInOddColumn(qsizetype oldIndex, qsizetype newIndex)
{
    moveInColumn(1, oldIndex, newIndex);
}

void VaultCategoryOperations::moveInColumn(int parity, qsizetype oldIndex, qsizetype newIndex)
{
    QStringList columns[2];
    const QStringList order = names();
    // Display position p lands in column p % 2: [A,B,C,D,E] gives even [A,C,E] and odd [B,D];
    // moving even 2 to 0 gives [E,A,C], merged to [E,B,A,D,C].
    for (qsizetype position = 0; position < order.size(); ++position)
        columns[position % 2].append(order.at(position));
    QStringList& column = columns[parity];
    if (oldIndex < 0 || oldIndex >= column.size() || newIndex < 0 || newIndex >= column.size())
        return;
    column.move(oldIndex, newIndex);
    applyOrder(mergeColumns(columns[0], columns[1]));
}

QStringList VaultCategoryOperations::mergeColumns(const QStringList& evenNames, const QStringList& oddNames)
{
    QStringList merged;
    // Built from one list split by parity, the even list holds as many names as the odd one or one
    // more.
    const qsizetype size = evenNames.size() + oddNames.size();
    for (qsizetype position = 0; position < size; ++position)
        merged.append(position % 2 == 0 ? evenNames.at(position / 2) : oddNames.at(position / 2));
    return merged;
}

void VaultCategoryOperations::applyOrder(const QStringList& order)
{
    // The screen learns of a failure through the notice; the order shown stays the stored one.
    static_cast<void>(m_state->apply([&](QList<VaultCategory>& categories) {
        QList<VaultCategory> rest = categories;
        QList<VaultCategory> arranged;
        arranged.reserve(categories.size());
        for (const QString& name : order) {
            const qsizetype index = indexOfName(rest, name);
            if (index >= 0)
                arranged.append(rest.takeAt(index));
        }
        // For stored [A,B,C,D] and order [C,A,X]: X is skipped, C and A go first, then B and D
        // keep their order, giving [C,A,B,D].
        arranged.append(rest);
        // Only names are compared, so an order that leaves the list as it was reports no change.
        const bool changed =
            !std::equal(arranged.cbegin(), arranged.cend(), categories.cbegin(),
                        [](const VaultCategory& left, const VaultCategory& right) { return left.name == right.name; });
        categories = std::move(arranged);
        return changed;
    }));
}

bool VaultCategoryOperations::pinFirst(const QString& name)
{
    QStringList order = names();
    const qsizetype index = order.indexOf(name);
    if (index < 0)
        return false;
    // An already first category answers true without applying anything.
    if (index > 0) {
        order.move(index, 0);
        applyOrder(order);
    }
    return true;
}

QStringList VaultCategoryOperations::names() const
{
    QStringList order;
    for (const VaultCategory& category : m_state->categories())
        order.append(category.name);
    return order;
}
