/*
 * Shows one vault entry as a card whose title, password and description lines each turn into an
 * editor when activated. Per-field FieldState flags drive updateView, which swaps lines, editors
 * and buttons. Each save ends in closeEditor and goes through persistUpdate to the onUpdate
 * action, whose answer says whether the change was stored. Tab chains title, password and
 * description within one editing session that m_sessionOpen tracks. The row is rebound to other
 * entries: release bumps m_binding, and every deferred step checks isCurrent so that work meant
 * for an earlier entry is dropped.
 */
#include "screens/vault/vault_entry_item.h"

#include "app_localizations.h"
#include "core/clipboard/clipboard_service.h"
#include "core/crypto/encryption_service.h"
#include "core/crypto/secure_bytes.h"
#include "core/generator/password_generator.h"
#include "core/l10n/localizations_holder.h"
#include "core/vault/vault_entry.h"
#include "screens/vault/callback_copy.h"
#include "screens/vault/character_limit.h"
#include "screens/vault/tap_to_edit_text.h"
#include "ui/clipboard/secret_line_edit.h"
#include "ui/controls/accessible_control.h"
#include "ui/controls/icon_button.h"
#include "ui/snack_bar/snack_bar.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/outlined_box.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Snack messages stay on screen for two seconds.
constexpr int kMessageMilliseconds = 2000;
// The height of the title and password lines and of their editors, in pixels; the description line
// is 4 pixels shorter.
constexpr int kLineHeight = 32;
constexpr int kButtonSide = 32;
constexpr int kMargin = 12;
constexpr int kLineSpacing = 2;
// Reveal, copy, the verification code and the authenticator.
constexpr int kClosedPasswordLineButtons = 4;
// The length of the password that the generate button or Ctrl+G puts in the editor.
constexpr int kGeneratedLength = 16;
// The generate button stays out of the Tab cycle of the open editors; the password editor takes
// this key in its place.
constexpr QKeyCombination kGenerateKey(Qt::ControlModifier, Qt::Key_G);

QString generateKeyText()
{
    return QKeySequence(kGenerateKey).toString(QKeySequence::NativeText);
}

QString bulletMask(int bullets)
{
    // A run of the given number of bullet characters, used as the masked password.
    return QString(bullets, QChar(0x2022));
}

IconButton* lineButton(AppIcon icon, const char* name, const QColor& color = AppColors::onSurfaceVariant())
{
    auto* button = new IconButton(icon, QString(), QLatin1String(name));
    button->setIconSize(QSize(20, 20));
    button->setFixedSize(kButtonSide, kButtonSide);
    button->setIconColor(color);
    return button;
}

void afterFrame(QObject* context, std::function<void()> work)
{
    // A zero-delay single shot runs the work after the events already queued, and does not run it
    // at all if the context object is destroyed first.
    QTimer::singleShot(0, context, std::move(work));
}

} // namespace

VaultEntryItem::VaultEntryItem(QWidget* parent)
    : QFrame(parent), m_titleText(new TapToEditText(AppTheme::font(TextRole::BodyStrong), AppColors::onSurface())),
      m_passwordText(new TapToEditText(AppTheme::font(TextRole::Body), AppColors::onSurface())),
      m_descriptionText(new TapToEditText(AppTheme::font(TextRole::Caption), AppColors::onSurfaceVariant())),
      m_titleEditor(new QLineEdit), m_passwordEditor(new SecretLineEdit), m_descriptionEditor(new QPlainTextEdit),
      m_moveButton(lineButton(AppIcon::Forward, "vaultEntryMoveButton")),
      m_deleteButton(lineButton(AppIcon::Delete, "vaultEntryDeleteButton", AppColors::error())),
      m_generateButton(lineButton(AppIcon::Dice, "vaultEntryGenerateButton")),
      m_revealButton(lineButton(AppIcon::Visibility, "vaultEntryRevealButton")),
      m_copyButton(lineButton(AppIcon::Copy, "vaultEntryCopyButton")),
      m_totpCodeButton(lineButton(AppIcon::Keypad, "vaultEntryTotpCodeButton", AppColors::primary())),
      m_manageTotpButton(lineButton(AppIcon::Shield, "vaultEntryManageTotpButton"))
{
    setObjectName(QStringLiteral("vaultEntryItem"));
    AccessibleControl::setRole(this, QAccessible::ListItem);
    // paintEvent draws a rounded box and leaves the corners unpainted, so the frame does not claim
    // to cover every pixel.
    setAttribute(Qt::WA_OpaquePaintEvent, false);

    m_titleText->setObjectName(QStringLiteral("vaultEntryTitle"));
    m_passwordText->setObjectName(QStringLiteral("vaultEntryPassword"));
    m_descriptionText->setObjectName(QStringLiteral("vaultEntryDescription"));
    m_titleEditor->setObjectName(QStringLiteral("vaultEntryTitleEditor"));
    m_passwordEditor->setObjectName(QStringLiteral("vaultEntryPasswordEditor"));
    m_descriptionEditor->setObjectName(QStringLiteral("vaultEntryDescriptionEditor"));

    m_titleEditor->setFont(AppTheme::font(TextRole::BodyStrong));
    // The validators refuse typed or pasted input over the limit in perceived characters;
    // saveTitle and savePassword check the UTF-16 size again.
    m_titleEditor->setValidator(new CharacterLimit::Validator(VaultEntryOperations::kTitleMaxLength, this));
    m_passwordEditor->setValidator(new CharacterLimit::Validator(VaultEntryOperations::kPasswordMaxLength, this));
    // With Tab kept inside the editor, the key press reaches the event filter, where onFieldKey
    // turns it into a save and a move to the next field.
    m_descriptionEditor->setTabChangesFocus(false);
    // The description editor is taller than a line by kDescriptionEditorExtra, the same amount
    // preferredHeight adds to the row while it is open.
    m_descriptionEditor->setFixedHeight(kLineHeight + kDescriptionEditorExtra);
    AccessibleControl::nameAfter(m_titleEditor, &AppLocalizations::vaultEntryTitleLabel);
    AccessibleControl::nameAfter(m_passwordEditor, &AppLocalizations::passwordLabel);
    AccessibleControl::nameAfter(m_descriptionEditor, &AppLocalizations::vaultDescriptionOptional);
    m_descriptionEditor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The generate button fills the editor without taking the focus from it.
    m_generateButton->setFocusPolicy(Qt::NoFocus);
    // Lines and editors share one fixed height, so swapping one for the other leaves the row's
    // layout unchanged.
    for (QWidget* line : {static_cast<QWidget*>(m_titleText), static_cast<QWidget*>(m_passwordText),
                          static_cast<QWidget*>(m_titleEditor), static_cast<QWidget*>(m_passwordEditor)})
        line->setFixedHeight(kLineHeight);
    m_descriptionText->setFixedHeight(kLineHeight - 4);

    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(kLineSpacing);
    titleLine->addWidget(m_titleText, 1);
    titleLine->addWidget(m_titleEditor, 1);
    titleLine->addWidget(m_moveButton);
    titleLine->addWidget(m_deleteButton);
    auto* passwordLine = new QHBoxLayout;
    passwordLine->setSpacing(kLineSpacing);
    passwordLine->addWidget(m_passwordText, 1);
    passwordLine->addWidget(m_passwordEditor, 1);
    passwordLine->addWidget(m_generateButton);
    passwordLine->addWidget(m_revealButton);
    passwordLine->addWidget(m_copyButton);
    passwordLine->addWidget(m_totpCodeButton);
    passwordLine->addWidget(m_manageTotpButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->setSpacing(4);
    layout->addLayout(titleLine);
    layout->addLayout(passwordLine);
    layout->addWidget(m_descriptionText);
    layout->addWidget(m_descriptionEditor);
    layout->addStretch(1);

    connect(m_titleText, &TapToEditText::activated, this, [this] {
        // An activation while the editor is already open is ignored, so the editor's text is not
        // refilled.
        if (!m_fields[Title].editing)
            startEditingTitle(false);
    });
    connect(m_passwordText, &TapToEditText::activated, this, [this] {
        if (!m_fields[Password].editing)
            startEditingPassword(false);
    });
    connect(m_descriptionText, &TapToEditText::activated, this, [this] {
        if (!m_fields[Description].editing)
            startEditingDescription(false);
    });
    connect(m_descriptionEditor, &QPlainTextEdit::textChanged, this, [this] {
        // Typed or pasted text beyond the limit is taken back, as the line editors' validators do.
        // A stored description already beyond it stays whole and may only shrink.
        const QString text = m_descriptionEditor->toPlainText();
        // Example: with a limit of 100, text of 90 is accepted; text of 120 is accepted only if
        // the previous text was already 120 or longer, so an over-long stored description can only
        // shrink.
        const qsizetype length = CharacterLimit::perceivedLength(text);
        if (length <= VaultEntryOperations::kDescriptionMaxLength ||
            length <= CharacterLimit::perceivedLength(m_lastDescription)) {
            m_lastDescription = text;
            return;
        }
        QTextCursor cursor = m_descriptionEditor->textCursor();
        // The cursor moves back by the number of code units inserted: a 10-unit paste at position
        // 5 leaves the cursor at 15, and it is put back at 5.
        const int position = cursor.position() - int(text.size() - m_lastDescription.size());
        // Blocking signals keeps setPlainText from running this handler again.
        const QSignalBlocker blocker(m_descriptionEditor);
        m_descriptionEditor->setPlainText(m_lastDescription);
        cursor = m_descriptionEditor->textCursor();
        cursor.setPosition(qBound(0, position, int(m_lastDescription.size())));
        m_descriptionEditor->setTextCursor(cursor);
    });
    // One filter serves all three editors; eventFilter tells them apart through editorOf.
    for (QWidget* editor : {editorOf(Title), editorOf(Password), editorOf(Description)})
        editor->installEventFilter(this);

    connect(m_moveButton, &QToolButton::clicked, this, [this] {
        if (m_actions.onMove)
            callCopy(m_actions.onMove);
    });
    connect(m_deleteButton, &QToolButton::clicked, this, [this] {
        if (m_actions.onDelete)
            callCopy(m_actions.onDelete);
    });
    // The flag is set on press, before clicked, so a focus-out of the password editor in between
    // does not schedule a blur save; it is cleared when the editor gets focus again.
    connect(m_generateButton, &QToolButton::pressed, this, [this] { m_generatePressed = true; });
    connect(m_generateButton, &QToolButton::clicked, this, &VaultEntryItem::fillGeneratedPassword);
    connect(m_revealButton, &QToolButton::clicked, this, &VaultEntryItem::togglePasswordVisibility);
    connect(m_copyButton, &QToolButton::clicked, this, &VaultEntryItem::copyPassword);
    connect(m_totpCodeButton, &QToolButton::clicked, this, [this] {
        if (m_actions.onCopyTotpCode)
            callCopy(m_actions.onCopyTotpCode);
    });
    connect(m_manageTotpButton, &QToolButton::clicked, this, [this] {
        if (m_actions.onManageTotp)
            callCopy(m_actions.onManageTotp);
    });

    retranslate();
    // Tooltips are set first, then updateView sets visibility from the empty entry and actions.
    updateView();
}

VaultEntryItem::~VaultEntryItem()
{
    // The editors go with the row; what they showed goes first.
    m_passwordEditor->wipe();
}

void VaultEntryItem::setActions(Actions actions)
{
    m_actions = std::move(actions);
    updateView();
}

void VaultEntryItem::setEntry(const Entry& entry)
{
    // The previous entry is kept only so its encrypted password can be compared with the new one.
    const Entry previous = std::exchange(m_entry, entry);
    setAccessibleName(entry.title);
    // A closed editor is filled when it opens.
    if (entry.password != previous.password && !m_fields[Password].editing) {
        m_revealed = false;
        clearDecryptedPasswordCache();
    }
    updateView();
}

void VaultEntryItem::setAutoEditTitle(bool autoEdit)
{
    // Only a change from off to on schedules an opening, so setting true twice opens the title
    // editor once.
    const bool turnedOn = autoEdit && !m_autoEditTitle;
    m_autoEditTitle = autoEdit;
    if (!turnedOn)
        return;
    // The binding is captured so that an opening scheduled before release() does nothing for the
    // next entry.
    const quint64 binding = m_binding;
    afterFrame(this, [this, binding] {
        if (isCurrent(binding) && !m_fields[Title].editing)
            startEditingTitle(false);
    });
}

void VaultEntryItem::setWide(bool wide)
{
    if (wide == m_wide)
        return;
    m_wide = wide;
    updateView();
}

bool VaultEntryItem::hasLiveState() const
{
    // Live state is anything the row holds beyond its entry: an edit in progress or being saved,
    // decrypted bytes, or a revealed line.
    return hasPendingEdit() || m_cache.has_value() || m_revealed;
}

bool VaultEntryItem::hasUncommittedEdit() const
{
    // A field that is already saving counts as committed; an open session counts as uncommitted
    // until its editingFinished call goes out.
    return m_sessionOpen || std::any_of(m_fields.cbegin(), m_fields.cend(),
                                        [](const FieldState& field) { return field.editing && !field.saving; });
}

bool VaultEntryItem::hasPendingEdit() const
{
    return std::any_of(m_fields.cbegin(), m_fields.cend(),
                       [](const FieldState& field) { return field.editing || field.saving; });
}

void VaultEntryItem::concealSecrets()
{
    // The flag is read before m_revealed is reset, so the view is refreshed only when a password
    // was actually on screen.
    const bool passwordShown = m_revealed || m_fields[Password].editing;
    m_revealed = false;
    if (m_fields[Password].editing)
        closeEditor(Password);
    m_cache.reset();
    m_passwordEditor->wipe();
    if (passwordShown)
        updateView();
    emit liveStateChanged();
}

void VaultEntryItem::release()
{
    // Every callback that captured the old binding now finds isCurrent false and does nothing.
    ++m_binding;
    // Open editors close. The other controls stand as they are until the next entry is bound to the
    // row, which sets them: the list binds a row that leaves the view to one that comes into it,
    // and a control hidden here and shown again there would cost the keystroke's frame a round trip
    // to the X server, where Qt asks for the pointer whenever a widget appears.
    const bool editorOpen = hasPendingEdit();
    // Fields are reset before concealSecrets, so it finds no open password editor to close and
    // only drops the cache and wipes.
    m_fields = {};
    // The session is dropped without an editingFinished call to onUpdate.
    m_sessionOpen = false;
    m_autoEditTitle = false;
    m_generatePressed = false;
    concealSecrets();
    // What an editor held goes with it; one never opened holds nothing.
    if (!m_titleEditor->text().isEmpty())
        m_titleEditor->clear();
    if (!m_descriptionEditor->document()->isEmpty())
        m_descriptionEditor->clear();
    m_entry = {};
    m_actions = {};
    // The view is refreshed only when an editor was open and must give way to its line again.
    if (editorOpen)
        updateView();
}

int VaultEntryItem::narrowestWholeWidth()
{
    // The list asks at every layout, each key of a search among them; shaping the mask each time
    // cost a key more than any other text it measures. The mask's width changes with the font
    // alone.
    static QString measuredFont;
    // The cache is keyed on the font's key, so a font change measures the mask again.
    static int mask = 0;
    const QFont font = AppTheme::font(TextRole::Body);
    if (const QString key = font.key(); key != measuredFont) {
        mask = TapToEditText::widthFor(font, bulletMask(kWideMask));
        measuredFont = key;
    }
    // Example: margins of 2×12 plus four buttons at 2+32 each add 160 pixels to the width of the
    // wide mask.
    return 2 * kMargin + mask + kClosedPasswordLineButtons * (kLineSpacing + kButtonSide);
}

int VaultEntryItem::preferredHeight() const
{
    // The row grows by kDescriptionEditorExtra only while the description editor is open.
    return kClosedHeight + (m_fields[Description].editing ? kDescriptionEditorExtra : 0);
}

QList<QWidget*> VaultEntryItem::focusChain() const
{
    // Reading order pairs each line with its editor; the generate button is left out, matching its
    // NoFocus policy.
    return {m_titleText,      m_titleEditor,      m_moveButton,      m_deleteButton,
            m_passwordText,   m_passwordEditor,   m_revealButton,    m_copyButton,
            m_totpCodeButton, m_manageTotpButton, m_descriptionText, m_descriptionEditor};
}

QWidget* VaultEntryItem::editorOf(Field field) const
{
    switch (field) {
    case Title:
        return m_titleEditor;
    case Password:
        return m_passwordEditor;
    case Description:
        // Description falls through to the single return after the switch.
        break;
    }
    return m_descriptionEditor;
}

QString VaultEntryItem::wholeText(const QString& key, const QString& shown) const
{
    // readWhole can supply the full stored value for a field; when there is no such action, or it
    // returns nothing, the entry's own text is used.
    if (m_actions.readWhole) {
        if (std::optional<QString> whole = m_actions.readWhole(key))
            return *whole;
    }
    return shown;
}

void VaultEntryItem::fillDescriptionEditor(const QString& text)
{
    m_lastDescription = text;
    m_descriptionEditor->setPlainText(text);
}

void VaultEntryItem::startEditingTitle(bool continueSession)
{
    // Ending the previous session can lead to release(); beginSession then reports false and
    // nothing opens.
    if (!beginSession(continueSession))
        return;
    m_titleEditor->setText(wholeText(VaultEntry::kTitle, m_entry.title));
    // The opened text is the baseline saveTitle compares against, before trimming.
    m_openedTitle = m_titleEditor->text();
    openEditor(Title);
    focusEditorAfterFrames(Title, 2);
}

void VaultEntryItem::startEditingDescription(bool continueSession)
{
    if (!beginSession(continueSession))
        return;
    fillDescriptionEditor(wholeText(VaultEntry::kDescription, m_entry.description));
    m_openedDescription = m_descriptionEditor->toPlainText();
    openEditor(Description);
    focusEditorAfterFrames(Description, 2);
}

void VaultEntryItem::startEditingPassword(bool continueSession)
{
    if (!beginSession(continueSession))
        return;
    // A failed decryption shows a snack and leaves the editor closed.
    if (!m_cache && !decryptIntoCache())
        return;
    m_passwordEditor->setText(SecureBytes::toUtf8(m_cache->view()));
    // Revealed is set so that, after the editor closes, the line shows the password it held.
    m_revealed = true;
    openEditor(Password);
    // The password editor is focused for one frame; the title and description editors are focused
    // for two, to catch a row that has not settled.
    focusEditorAfterFrames(Password, 1);
}

void VaultEntryItem::openEditor(Field field)
{
    FieldState& state = m_fields[field];
    state.hadFocus = false;
    state.autofocusPending = true;
    state.editing = true;
    updateView();
    emit liveStateChanged();
}

void VaultEntryItem::focusEditorAfterFrames(Field field, int frames)
{
    const quint64 binding = m_binding;
    afterFrame(this, [this, binding, field, frames] {
        // The editor may have been closed, or the row rebound, while the frame passed.
        if (!isCurrent(binding) || !m_fields[field].editing)
            return;
        QWidget* editor = editorOf(field);
        auto* line = qobject_cast<QLineEdit*>(editor);
        // Quick keys land between these frames: what they typed is not selected for the next key to
        // replace. The description's text is selected only once the row has settled.
        const bool typed = line ? line->isModified() : m_descriptionEditor->toPlainText() != m_openedDescription;
        // Example: the description with frames 2 gets focus but no selection; at frames 1 it
        // selects all, unless text was typed in between.
        const bool selects = !typed && (field != Description || frames == 1);
        editor->setFocus(Qt::OtherFocusReason);
        if (selects && line)
            line->selectAll();
        else if (selects)
            m_descriptionEditor->selectAll();
        if (frames > 1)
            focusEditorAfterFrames(field, frames - 1);
    });
}

void VaultEntryItem::closeEditor(Field field)
{
    FieldState& state = m_fields[field];
    state.editing = false;
    state.hadFocus = false;
    state.autofocusPending = false;
    QWidget* editor = editorOf(field);
    // Focus is read before updateView hides the editor, because hiding moves the focus away.
    const bool hadFocus = editor->hasFocus();
    updateView();
    if (hadFocus) {
        // The line that replaces the editor keeps the keyboard where the user was.
        QWidget* display = field == Title ? m_titleText : field == Password ? m_passwordText : m_descriptionText;
        display->setFocus(Qt::OtherFocusReason);
    }
    emit liveStateChanged();
}

void VaultEntryItem::commitOpenEdits()
{
    const quint64 binding = m_binding;
    for (const Field field : {Title, Password, Description}) {
        // Each save can release the row through its callbacks, so the binding is checked before
        // every field.
        if (isCurrent(binding) && m_fields[field].editing && !m_fields[field].saving)
            saveField(field, false);
    }
    // Between a step stored by Tab and the next editor's opening, or with a question still waiting
    // for the step's yes, no editor is left to report the end.
    if (isCurrent(binding))
        endSession();
}

bool VaultEntryItem::beginSession(bool continueSession)
{
    // Tab chains continue the running session instead of ending it.
    if (continueSession)
        return true;
    const quint64 binding = m_binding;
    endSession();
    return isCurrent(binding);
}

void VaultEntryItem::endSession()
{
    // The flag is cleared whether or not a call goes out; with no session or no onUpdate there is
    // nothing to send.
    if (!std::exchange(m_sessionOpen, false) || !m_actions.onUpdate)
        return;
    // A refused end is told by the page, as every refused write is.
    callCopy(m_actions.onUpdate, VaultEntryChange{.editingFinished = true}, [](bool) {});
}

void VaultEntryItem::saveField(Field field, bool moveToNext)
{
    switch (field) {
    case Title:
        saveTitle(moveToNext);
        return;
    case Password:
        savePassword(moveToNext);
        return;
    case Description:
        saveDescription(moveToNext);
        return;
    }
}

void VaultEntryItem::saveTitle(bool moveToNext)
{
    FieldState& state = m_fields[Title];
    // Even with nothing to save, Tab moves on to the password when no other editor is open.
    if (!state.editing || state.saving) {
        if (moveToNext && !m_fields[Password].editing && !m_fields[Description].editing)
            startEditingPassword(true);
        return;
    }
    // Saving is set before closeEditor, so hasPendingEdit stays true until the store answers.
    state.saving = true;
    std::optional<QString> newTitle;
    // The untrimmed text is compared first: opening "Bank" and typing "Bank " trims back to
    // "Bank", which matches the opened text and stores nothing.
    if (m_titleEditor->text() != m_openedTitle) {
        const QString text = m_titleEditor->text().trimmed();
        // This limit is checked on the UTF-16 size of the trimmed text.
        if (text.size() > VaultEntryOperations::kTitleMaxLength) {
            showSnack(LocalizationsHolder::of(this).vaultTitleMaxLength());
            m_titleEditor->setText(m_entry.title);
            closeEditor(Title);
            state.saving = false;
            return;
        }
        // A title left empty after trimming restores the stored title and stores nothing.
        if (text.isEmpty())
            m_titleEditor->setText(m_entry.title);
        else if (text != m_openedTitle)
            newTitle = text;
    }
    // The title editor closes before the store answers, and a Tab opens the password at once.
    closeEditor(Title);
    if (moveToNext)
        startEditingPassword(true);

    const quint64 binding = m_binding;
    auto finish = [this, binding, moveToNext, newTitle](bool stored) {
        if (!isCurrent(binding))
            return;
        // A refused title resets the editor text to the stored title.
        if (!stored && newTitle)
            m_titleEditor->setText(m_entry.title);
        // Once the store has answered, focus is put back into the password editor opened by the
        // Tab.
        if (moveToNext && m_fields[Password].editing) {
            m_fields[Password].autofocusPending = true;
            m_passwordEditor->setFocus(Qt::TabFocusReason);
        }
        m_fields[Title].saving = false;
        emit liveStateChanged();
    };
    // A store call is made when the title changed, or when the edit ends by Enter or blur so the
    // session's end is sent; an unchanged Tab finishes at once.
    if (newTitle || !moveToNext)
        persistUpdate({.title = newTitle, .editingFinished = !moveToNext}, finish);
    else
        finish(true);
}

void VaultEntryItem::savePassword(bool moveToNext)
{
    FieldState& state = m_fields[Password];
    if (!state.editing || state.saving)
        return;
    state.saving = true;
    const QString text = m_passwordEditor->text();
    // With no decrypted bytes, the text counts as changed.
    const bool changed = !m_cache || !SecureBytes::equalsUtf8(m_cache->view(), text);
    if (changed && text.size() > VaultEntryOperations::kPasswordMaxLength) {
        showSnack(LocalizationsHolder::of(this).vaultPasswordMaxLength());
        // The line goes on showing the stored password, revealed, until the user hides it.
        closeEditor(Password);
        m_passwordEditor->wipe();
        state.saving = false;
        return;
    }
    // A saved password goes back to the masked line.
    m_revealed = false;
    closeEditor(Password);
    // The editor is wiped once it is closed; any stored bytes remain only in the cache.
    m_passwordEditor->wipe();

    const quint64 binding = m_binding;
    auto finish = [this, binding, moveToNext](bool stored) {
        if (!isCurrent(binding))
            return;
        // A refused change keeps the stored password's bytes for the next opening of the editor.
        if (stored)
            clearDecryptedPasswordCache();
        // The move to the description happens only when the password was stored.
        if (stored && moveToNext)
            startEditingDescription(true);
        m_fields[Password].saving = false;
        // The cache and the revealed flag may have changed, so the line is redrawn.
        updateView();
        emit liveStateChanged();
    };
    if (changed || !moveToNext)
        persistUpdate(
            {.password = changed ? std::optional<QString>(text) : std::nullopt, .editingFinished = !moveToNext},
            finish);
    else
        finish(true);
}

void VaultEntryItem::saveDescription(bool moveToNext)
{
    FieldState& state = m_fields[Description];
    if (!state.editing || state.saving)
        return;
    state.saving = true;
    const QString text = m_descriptionEditor->toPlainText();
    // The comparison is against the text shown when the editor opened, which may be the whole
    // stored value from readWhole.
    const bool changed = text != m_openedDescription;
    // The limit is checked here on UTF-16 size, while the editor's textChanged guard counts
    // perceived characters.
    if (changed && text.size() > VaultEntryOperations::kDescriptionMaxLength) {
        showSnack(LocalizationsHolder::of(this).vaultDescriptionMaxLength());
        fillDescriptionEditor(m_entry.description);
        closeEditor(Description);
        state.saving = false;
        return;
    }
    const quint64 binding = m_binding;
    auto finish = [this, binding, moveToNext, changed](bool stored) {
        if (!isCurrent(binding))
            return;
        if (!stored && changed)
            fillDescriptionEditor(m_entry.description);
        // Unlike title and password, the description editor stays open until the store answers.
        closeEditor(Description);
        if (moveToNext) {
            // The title opens one frame later, after the description editor has closed and the row
            // has shrunk.
            afterFrame(this, [this, binding] {
                if (isCurrent(binding))
                    startEditingTitle(true);
            });
        }
        m_fields[Description].saving = false;
        emit liveStateChanged();
    };
    if (changed || !moveToNext)
        persistUpdate(
            {.description = changed ? std::optional<QString>(text) : std::nullopt, .editingFinished = !moveToNext},
            finish);
    else
        finish(true);
}

void VaultEntryItem::persistUpdate(const VaultEntryChange& change, const std::function<void(bool stored)>& then)
{
    const bool changed = change.title || change.password || change.description;
    const bool finished = change.editingFinished;
    // Example: Enter on an unchanged title with no open session calls then(true) at once; the same
    // Enter during an open session still sends editingFinished.
    if ((!changed && (!finished || !m_sessionOpen)) || !m_actions.onUpdate) {
        then(true);
        return;
    }
    const quint64 binding = m_binding;
    // The session's end goes with this call: the row owes none of its own while it waits.
    const bool sessionWasOpen = std::exchange(m_sessionOpen, m_sessionOpen && !finished);
    // A QPointer guards against the row being destroyed before the answer arrives.
    QPointer<VaultEntryItem> self(this);
    callCopy(m_actions.onUpdate, change, [self, binding, changed, finished, sessionWasOpen, then](bool stored) {
        if (!self || !self->isCurrent(binding))
            return;
        if (stored) {
            // A stored change that does not finish opens the session, or keeps it open, so a later
            // finish sends editingFinished.
            if (changed && !finished)
                self->m_sessionOpen = true;
            then(true);
            return;
        }
        // When a finishing change is refused while earlier steps were stored, a separate
        // editingFinished call closes the session before false is reported.
        if (finished && changed && sessionWasOpen) {
            // What the session stored before still needs its closing call.
            callCopy(self->m_actions.onUpdate, VaultEntryChange{.editingFinished = true}, [self, binding, then](bool) {
                if (self && self->isCurrent(binding))
                    then(false);
            });
            return;
        }
        then(false);
    });
}

void VaultEntryItem::scheduleBlurSave(Field field)
{
    const quint64 binding = m_binding;
    // Waiting one frame lets focus come back to the editor first; the save runs only if the field
    // is still open, not saving, and without focus.
    afterFrame(this, [this, binding, field] {
        if (!isCurrent(binding))
            return;
        const FieldState& state = m_fields[field];
        if (state.editing && !state.saving && !editorOf(field)->hasFocus())
            saveField(field, false);
    });
}

bool VaultEntryItem::onFieldKey(Field field, QKeyEvent* event)
{
    // Auto-repeated keys go to the editor unhandled, so holding Tab or Enter does not repeat
    // saves.
    if (event->isAutoRepeat())
        return false;
    // Ctrl+G works only in the password editor, in place of the unfocusable generate button.
    if (field == Password && event->keyCombination() == kGenerateKey) {
        fillGeneratedPassword();
        return true;
    }
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Backtab also saves and moves forward in the title, password, description chain.
        saveField(field, true);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter saves and ends the session through editingFinished.
        saveField(field, false);
        return true;
    default:
        return false;
    }
}

void VaultEntryItem::onEditorFocusChanged(Field field, bool focused)
{
    FieldState& state = m_fields[field];
    if (focused) {
        state.hadFocus = true;
        state.autofocusPending = false;
        // Focus coming back to the password editor ends a press on the generate button.
        if (field == Password)
            m_generatePressed = false;
        return;
    }
    // A focus-out counts only after the editor has had focus, so an editor that loses focus before
    // autofocus reaches it is not saved.
    if (state.editing && state.hadFocus && !state.saving && !(field == Password && m_generatePressed))
        scheduleBlurSave(field);
}

bool VaultEntryItem::eventFilter(QObject* watched, QEvent* event)
{
    // After any handling here, the event still goes on to the base filter, except for keys
    // onFieldKey consumed.
    for (const Field field : {Title, Password, Description}) {
        if (watched != editorOf(field))
            continue;
        switch (event->type()) {
        case QEvent::KeyPress:
            if (onFieldKey(field, static_cast<QKeyEvent*>(event)))
                return true;
            break;
        case QEvent::FocusIn:
            onEditorFocusChanged(field, true);
            break;
        case QEvent::FocusOut:
            onEditorFocusChanged(field, false);
            break;
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void VaultEntryItem::togglePasswordVisibility()
{
    if (m_revealed) {
        m_revealed = false;
        // Hiding also drops the decrypted bytes, so the next reveal decrypts again.
        clearDecryptedPasswordCache();
        updateView();
        emit liveStateChanged();
        return;
    }
    // A failed decryption leaves the line hidden; decryptIntoCache has already shown a snack.
    if (!m_cache && !decryptIntoCache())
        return;
    m_revealed = true;
    updateView();
    emit liveStateChanged();
}

void VaultEntryItem::copyPassword()
{
    const AppLocalizations& texts = LocalizationsHolder::of(this);
    try {
        SecretBuffer bytes;
        // Cached bytes are copied; otherwise the password is decrypted for this copy.
        if (m_cache) {
            bytes = SecretBuffer(m_cache->view());
        } else {
            bytes = EncryptionService::decryptPassword(m_entry.password);
            // The cache was dropped while revealed: the line shows the bytes again.
            if (m_revealed) {
                m_cache.emplace(bytes.view());
                updateView();
            }
        }
        // The returned flag picks the message that mentions the clipboard clearing itself.
        const bool wipeArmed = ClipboardService::copyPasswordBytes(bytes);
        // Unless the line is revealed, no decrypted bytes stay behind after a copy.
        if (!m_revealed)
            clearDecryptedPasswordCache();
        showSnack(wipeArmed ? texts.passwordCopiedAutoClear() : texts.passwordCopied());
    } catch (const std::exception& error) {
        if (!m_revealed)
            clearDecryptedPasswordCache();
        showSnack(texts.vaultDecryptPasswordError(QString::fromUtf8(error.what())));
    }
    // Emitted after both success and failure, since the cache may have changed either way.
    emit liveStateChanged();
}

void VaultEntryItem::fillGeneratedPassword()
{
    // Without an open password editor, the key and the button do nothing.
    if (!m_fields[Password].editing)
        return;
    m_passwordEditor->setText(PasswordGenerator::generate(kGeneratedLength));
    // Selecting the generated text lets the next key replace it.
    m_passwordEditor->selectAll();
    m_passwordEditor->setFocus(Qt::OtherFocusReason);
}

bool VaultEntryItem::decryptIntoCache()
{
    try {
        // decryptPassword throws on failure; the exception is turned into a snack and false.
        m_cache.emplace(EncryptionService::decryptPassword(m_entry.password));
        return true;
    } catch (const std::exception& error) {
        showSnack(LocalizationsHolder::of(this).vaultDecryptPasswordError(QString::fromUtf8(error.what())));
        return false;
    }
}

void VaultEntryItem::clearDecryptedPasswordCache()
{
    m_cache.reset();
    // An open editor keeps its text even after the cache goes.
    if (!m_fields[Password].editing)
        m_passwordEditor->wipe();
}

QString VaultEntryItem::passwordDisplayText() const
{
    // Plain text is shown only when the line is revealed and bytes are cached; in every other case
    // the mask is shown.
    if (m_revealed && m_cache) {
        try {
            return SecureBytes::toUtf8(m_cache->view());
        } catch (const std::exception&) {
            // Bytes that are not text are shown masked, like a hidden password.
        }
    }
    // The mask's length follows the width mode, kWideMask or kNarrowMask bullets.
    return bulletMask(m_wide ? kWideMask : kNarrowMask);
}

void VaultEntryItem::showSnack(const QString& text)
{
    SnackBar::show(this, text, SnackBarKind::Info, kMessageMilliseconds);
}

void VaultEntryItem::updateView()
{
    const bool titleEditing = m_fields[Title].editing;
    const bool passwordEditing = m_fields[Password].editing;
    const bool descriptionEditing = m_fields[Description].editing;
    const AppLocalizations& texts = LocalizationsHolder::of(this);

    m_titleText->setText(m_entry.title);
    // An empty title is spoken as the untitled name, while the line itself shows nothing.
    m_titleText->setSpokenName(m_entry.title.isEmpty() ? texts.vaultUntitledEntry() : QString());
    m_titleText->setVisible(!titleEditing);
    m_titleEditor->setVisible(titleEditing);
    // The move button appears only when an onMove action is set.
    m_moveButton->setVisible(!titleEditing && bool(m_actions.onMove));
    m_deleteButton->setVisible(!titleEditing);

    // The hidden line never holds the text the open editor shows.
    m_passwordText->setText(passwordEditing ? bulletMask(kNarrowMask) : passwordDisplayText());
    m_passwordText->setSpokenName(texts.vaultEditPassword());
    m_passwordText->setVisible(!passwordEditing);
    m_passwordEditor->setVisible(passwordEditing);
    m_generateButton->setVisible(passwordEditing);
    m_revealButton->setVisible(!passwordEditing);
    m_revealButton->setAppIcon(m_revealed ? AppIcon::VisibilityOff : AppIcon::Visibility);
    m_revealButton->setToolTipText(m_revealed ? texts.vaultHidePasswordTooltip() : texts.vaultShowPasswordTooltip());
    m_copyButton->setVisible(!passwordEditing);
    // The code button needs both a linked account and an action to copy its code.
    m_totpCodeButton->setVisible(!passwordEditing && m_entry.hasLinkedTotp && bool(m_actions.onCopyTotpCode));
    m_manageTotpButton->setVisible(!passwordEditing && bool(m_actions.onManageTotp));
    m_manageTotpButton->setAppIcon(m_entry.hasLinkedTotp ? AppIcon::ShieldFilled : AppIcon::Shield);
    m_manageTotpButton->setIconColor(m_entry.hasLinkedTotp ? AppColors::primary() : AppColors::onSurfaceVariant());
    m_manageTotpButton->setToolTipText(m_entry.hasLinkedTotp ? texts.totpOpenAuthenticator() : texts.totpVaultAttach());

    const bool noDescription = m_entry.description.isEmpty();
    // An empty description shows the add hint in italic outline colour.
    m_descriptionText->setText(noDescription ? texts.vaultTapToAddDescription() : m_entry.description);
    m_descriptionText->setItalic(noDescription);
    m_descriptionText->setTextColor(noDescription ? AppColors::outline() : AppColors::onSurfaceVariant());
    m_descriptionText->setVisible(!descriptionEditing);
    m_descriptionEditor->setVisible(descriptionEditing);
    // The fixed height follows preferredHeight, so an open description editor enlarges the row.
    setFixedHeight(preferredHeight());
}

void VaultEntryItem::retranslate()
{
    const AppLocalizations& texts = LocalizationsHolder::of(this);
    m_moveButton->setToolTipText(texts.vaultMoveEntryTooltip());
    m_deleteButton->setToolTipText(texts.vaultDeleteEntryTitle());
    m_generateButton->setToolTipText(texts.generateNewPassword());
    // The tooltip and the accessible description spell the shortcut in the platform's native form.
    m_generateButton->setToolTip(texts.generatePasswordShortcutTooltip(generateKeyText()));
    m_generateButton->setAccessibleDescription(texts.generatePasswordShortcutHint(generateKeyText()));
    m_copyButton->setToolTipText(texts.quickSearchCopyPassword());
    m_totpCodeButton->setToolTipText(texts.totpQuickSearchCopyCode());
    m_descriptionEditor->setPlaceholderText(texts.vaultDescriptionOptional());
}

void VaultEntryItem::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        // Translated tooltips are set again, then updateView redoes the texts that depend on
        // state.
        retranslate();
        updateView();
    }
    QFrame::changeEvent(event);
}

void VaultEntryItem::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A rounded box with 12-pixel corners and a 1-pixel outline.
    OutlinedBox::paint(painter, rect(), 12, AppColors::surface(), QPen(AppColors::outlineVariant(), 1));
}
