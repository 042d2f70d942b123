/*
 * Opens one vault entry named by a security issue for editing. open finds the entry in the
 * repository's document and builds the dialog around that entry's uid. The constructor loads its
 * own VaultTabState and connects the entry row's update and delete actions to
 * VaultEntryOperations. Confirmation questions from those operations are stacked over the dialog
 * through askOver. showEntry re-reads the entry whenever the categories change, and closes the
 * dialog once the entry is gone. closeWhenSettled lets an edit in progress save before the dialog
 * closes.
 */
#include "screens/security/security_entry_dialog.h"

#include "app_localizations.h"
#include "core/l10n/localizations_holder.h"
#include "core/vault/open_edits.h"
#include "core/vault/vault_repository.h"
#include "screens/vault/vault_entry_item.h"
#include "screens/vault/vault_notice_text.h"
#include "ui/dialogs/confirm_dialog.h"
#include "ui/layout/breakpoint.h"
#include "ui/snack_bar/snack_bar.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

namespace {

// The error snack bar is shown for 2000 ms.
constexpr int kDialogMessageMilliseconds = 2000;
// This is the upper bound on the row's minimum width.
constexpr int kDialogMaxContentWidth = 520;

// The entry of the issue's title whose change time is the issue's, else the first of that title.
qsizetype entryIndexForIssue(const VaultCategory& category, const PasswordIssue& issue)
{
    const QList<VaultEntry>& entries = category.entries;
    // Titles can repeat, so a known change time tells duplicates apart. Without a time, or when no
    // entry matches both title and time, the lookup falls back to the title alone, and open treats
    // a negative result as not found.
    if (issue.updatedTime) {
        for (qsizetype index = 0; index < entries.size(); ++index) {
            if (entries.at(index).title() == issue.title && entries.at(index).updatedTime() == *issue.updatedTime)
                return index;
        }
    }
    return category.indexOfTitle(issue.title);
}

// The confirm dialog is a child of `dialog`, which is also the context of both connections, so no
// answer is delivered after the dialog is destroyed. The answer receives true on confirm and false
// on cancel.
void askOver(QWidget* dialog, const QString& title, const QString& message, const QString& confirmText,
             ConfirmDialog::Style style, const VaultAnswer& answer)
{
    const AppLocalizations& texts = LocalizationsHolder::of(dialog);
    auto* confirm = new ConfirmDialog(dialog, title, message, texts.commonCancel(), confirmText, style);
    QObject::connect(confirm, &ConfirmDialog::confirmed, dialog, [answer] { answer(true); });
    QObject::connect(confirm, &ConfirmDialog::cancelled, dialog, [answer] { answer(false); });
    confirm->open();
}

} // namespace

SecurityEntryDialog* SecurityEntryDialog::open(QWidget* page, const PasswordIssue& issue)
{
    const AppLocalizations& texts = LocalizationsHolder::of(page);
    // refuse shows the reason in an error snack bar and yields a null pointer, so each failed
    // check can return it directly.
    auto refuse = [&](const char* reason) {
        SnackBar::show(page, texts.genericError(QString::fromLatin1(reason)), SnackBarKind::Error,
                       kDialogMessageMilliseconds);
        return nullptr;
    };
    try {
        const VaultDocument& document = VaultRepository::instance().document();
        if (document.state() == VaultDocument::State::Absent)
            return refuse("Could not load vault data");
        // An unreadable document returns null without any message, unlike the other failures.
        if (document.isUnreadable())
            return nullptr;
        const VaultCategory* category = document.category(issue.category);
        if (!category)
            return refuse("Could not find category");
        const qsizetype index = entryIndexForIssue(*category, issue);
        if (index < 0)
            return refuse("Could not find entry");
        // The dialog keeps only the uid, not the index, so it can find the entry again after the
        // list changes.
        auto* dialog = new SecurityEntryDialog(page, category->entries.at(index).uid());
        // The base class must be named here: the static open of this class hides DialogCard::open.
        dialog->DialogCard::open();
        return dialog;
    } catch (const std::exception&) {
        return refuse("Could not load vault data");
    }
}

// m_operations is built over m_state; the header declares m_state first, so m_state is already
// constructed at that point.
SecurityEntryDialog::SecurityEntryDialog(QWidget* parent, quint64 uid)
    : DialogCard(parent), m_state(VaultRepository::instance()), m_operations(m_state), m_uid(uid),
      m_row(new VaultEntryItem)
{
    setObjectName(QStringLiteral("securityEntryDialog"));
    // Escape and a click outside close as Close does: after the pending save.
    setScrimDismisses(true);
    // The state is loaded before showEntry at the end of the constructor reads the entry from it.
    m_state.load();
    const AppLocalizations& texts = LocalizationsHolder::of(parent);
    // The row's minimum width is the window width minus 48, never below 0 and at most 520. A 400
    // px window gives 352; a 1000 px window gives 520.
    m_row->setMinimumWidth(std::min(std::max(parent->window()->width() - 48, 0), kDialogMaxContentWidth));
    m_row->setWide(Breakpoint::isWide(parent));
    // An update goes to updateEntry with this dialog's uid. A password change first asks for
    // confirmation over the dialog, and the row's own answer callback is passed through unchanged.
    m_row->setActions({.onUpdate =
                           [this](const VaultEntryChange& change, const VaultEntryItem::Answer& answered) {
                               m_operations.updateEntry(
                                   m_uid, change,
                                   [this](const VaultAnswer& answer) {
                                       const AppLocalizations& messages = LocalizationsHolder::of(this);
                                       askOver(this, messages.vaultConfirmPasswordChangeTitle(),
                                               messages.vaultConfirmPasswordChangeMessage(), messages.commonConfirm(),
                                               ConfirmDialog::Style::Normal, answer);
                                   },
                                   answered);
                           },
                       .onDelete =
                           [this] {
                               // Deletion asks a destructive confirmation that names the entry's
                               // title before the operation goes ahead.
                               m_operations.deleteEntry(m_uid, [this](const QString& title, const VaultAnswer& answer) {
                                   const AppLocalizations& messages = LocalizationsHolder::of(this);
                                   askOver(this, messages.vaultDeleteEntryTitle(),
                                           messages.vaultDeleteEntryMessage(title), messages.commonDelete(),
                                           ConfirmDialog::Style::Destructive, answer);
                               });
                           }});
    setContent(m_row);
    QPushButton* close = addAction(texts.commonClose(), ActionRole::Neutral, QStringLiteral("securityEntryClose"));
    // Close does not reject directly; it goes through closeWhenSettled so that a pending save can
    // finish first.
    connect(close, &QPushButton::clicked, this, &SecurityEntryDialog::closeWhenSettled);
    // The lock button and a merge commit what the row holds as the vault tab's rows do.
    connect(&OpenEdits::instance(), &OpenEdits::commitRequested, m_row, &VaultEntryItem::commitOpenEdits);
    // Each change to the categories re-reads the entry, so saved edits show in the row, and a
    // deletion closes the dialog.
    connect(&m_state, &VaultTabState::categoriesChanged, this, &SecurityEntryDialog::showEntry);
    connect(&m_state, &VaultTabState::notice, this,
            [this](const VaultNotice& notice) { VaultNoticeText::show(parentWidget(), notice); });
    showEntry();
}

void SecurityEntryDialog::showEntry()
{
    const VaultEntry* entry = m_state.entry(m_uid);
    if (!entry) {
        // Deleted here or elsewhere: nothing is left to edit.
        if (!m_closing) {
            m_closing = true;
            QTimer::singleShot(0, this, &DialogCard::reject);
        }
        return;
    }
    setTitle(entry->title());
    // The row is refilled with the title, the password and the description on each change.
    m_row->setEntry({entry->title(), entry->password(), entry->value(VaultEntry::kDescription), false});
}

void SecurityEntryDialog::closeWhenSettled()
{
    // Taking the focus away from a field inside the dialog starts that field's save on blur.
    if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    // The blur save runs after the frame and may wait for an answer; the dialog goes once it is done.
    QTimer::singleShot(0, this, [this] {
        // With nothing pending, the dialog closes at once. Otherwise it waits for the row's live
        // state to report that the pending edit has cleared.
        if (!m_row->hasPendingEdit()) {
            reject();
            return;
        }
        connect(m_row, &VaultEntryItem::liveStateChanged, this, [this] {
            // Each further Close adds another such watcher; m_closing lets only one of them queue
            // the reject.
            if (!m_row->hasPendingEdit() && !m_closing) {
                m_closing = true;
                QTimer::singleShot(0, this, &DialogCard::reject);
            }
        });
    });
}
