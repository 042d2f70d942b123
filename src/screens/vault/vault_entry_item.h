#pragma once

#include "core/crypto/secret_buffer.h"
#include "core/links/vault_entry_operations.h"

#include <QFrame>
#include <array>
#include <functional>
#include <optional>

class IconButton;
class QLineEdit;
class QPlainTextEdit;
class SecretLineEdit;
class TapToEditText;

// The card of one vault entry: title, password and description, each edited in place. The row
// never writes the vault: every stored change goes out through onUpdate, which answers whether it
// was stored. An editing session (opened by activating a field, ended by Enter or by leaving the
// row's editors) reports each change stored on the way with editingFinished false and ends with
// exactly one call with editingFinished true; a session that changes nothing makes no call.
//
// The decrypted password lives in a zeroed-on-drop buffer only while the password is revealed or
// its editor is open; a closed password editor holds no text.
//
// Lists reuse rows: bind another entry with setEntry() after release(). Work that waited (a
// report's answer, a deferred focus) for an entry the row no longer shows is dropped.
class VaultEntryItem : public QFrame
{
    Q_OBJECT

public:
    using Answer = std::function<void(bool stored)>;
    using Update = std::function<void(const VaultEntryChange& change, const Answer& answered)>;

    // The title and the description may come cut to TapToEditText::kShownCharacters: the row
    // shows no more, and its editors open on the whole text (Actions::readWhole).
    struct Entry
    {
        QString title;
        // The stored, encrypted text.
        QString password;
        QString description;
        bool hasLinkedTotp = false;
    };

    struct Actions
    {
        Update onUpdate{};
        std::function<void()> onDelete{};
        // Each of these shows its button only when given.
        std::function<void()> onMove{};
        std::function<void()> onCopyTotpCode{};
        std::function<void()> onManageTotp{};
        // The whole stored text of the member (VaultEntry::kTitle or kDescription), read when its
        // editor opens; none when the entry is gone. Without it the texts of Entry are whole.
        std::function<std::optional<QString>(const QString& key)> readWhole{};
    };

    static constexpr int kClosedHeight = 132;
    static constexpr int kDescriptionEditorExtra = 40;
    static constexpr int kWideMask = 12;
    static constexpr int kNarrowMask = 8;

    explicit VaultEntryItem(QWidget* parent = nullptr);

    // The narrowest row whose password line holds the whole wide mask beside every button it can
    // show.
    static int narrowestWholeWidth();
    ~VaultEntryItem() override;

    void setActions(Actions actions);
    // The entry to show. Editors that are open keep what the user typed.
    void setEntry(const Entry& entry);
    // Opens the title editor once the row is shown, when it turns on.
    void setAutoEditTitle(bool autoEdit);
    // 12 bullets on wide windows, 8 on narrow ones.
    void setWide(bool wide);

    // An editor open, a save waiting for its answer, or a decrypted password held.
    bool hasLiveState() const;
    // An editor open or a save waiting for its answer.
    bool hasPendingEdit() const;
    // Hides a revealed password and drops the decrypted bytes; an open password editor closes
    // without saving. For a lock or a page that is no longer shown.
    void concealSecrets();
    // An editor holds text not yet reported, or a session's stored steps wait for their end.
    bool hasUncommittedEdit() const;
    // Stores what the open editors hold, as leaving them does, and ends a session whose steps were
    // stored, which gives the entry its new time: a change that brings the vault from elsewhere
    // would otherwise drop the typed text with the entry it replaces.
    void commitOpenEdits();
    // Lets go of the entry: every editor closes without saving, every secret is dropped, and work
    // still waiting for this entry is dropped. A list commits the row first (a commit writes the
    // vault, which the list lays out anew), so that nothing typed goes with it.
    void release();

    int preferredHeight() const;
    // The widgets the keyboard reaches, in reading order.
    QList<QWidget*> focusChain() const;

signals:
    // hasLiveState() or preferredHeight() may have changed.
    void liveStateChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    enum Field { Title, Password, Description };
    struct FieldState
    {
        bool editing = false;
        bool hadFocus = false;
        bool autofocusPending = false;
        bool saving = false;
    };

    bool isCurrent(quint64 binding) const { return binding == m_binding; }
    void startEditingTitle(bool continueSession);
    void startEditingPassword(bool continueSession);
    void startEditingDescription(bool continueSession);
    void openEditor(Field field);
    QString wholeText(const QString& key, const QString& shown) const;
    void fillDescriptionEditor(const QString& text);
    void focusEditorAfterFrames(Field field, int frames);
    void closeEditor(Field field);
    void saveTitle(bool moveToNext);
    void savePassword(bool moveToNext);
    void saveDescription(bool moveToNext);
    void saveField(Field field, bool moveToNext);
    void persistUpdate(const VaultEntryChange& change, const std::function<void(bool stored)>& then);
    // A new session ends the one before; false when its end let go of the row's entry.
    bool beginSession(bool continueSession);
    // Reports the end of a session whose steps were stored and that no open editor will end.
    void endSession();
    void scheduleBlurSave(Field field);
    bool onFieldKey(Field field, QKeyEvent* event);
    void onEditorFocusChanged(Field field, bool focused);

    void togglePasswordVisibility();
    void copyPassword();
    void fillGeneratedPassword();
    bool decryptIntoCache();
    void clearDecryptedPasswordCache();
    QString passwordDisplayText() const;

    void showSnack(const QString& text);
    QWidget* editorOf(Field field) const;
    void updateView();
    void retranslate();

    Entry m_entry;
    Actions m_actions;
    bool m_wide = true;
    bool m_autoEditTitle = false;
    // Moves on with every release(), so waiting work can tell whether the row still shows its entry.
    quint64 m_binding = 0;

    std::array<FieldState, 3> m_fields;
    // Steps of the session were stored, and no call with editingFinished has been made for them yet.
    bool m_sessionOpen = false;
    std::optional<SecretBuffer> m_cache;
    bool m_revealed = false;
    bool m_generatePressed = false;

    TapToEditText* m_titleText;
    TapToEditText* m_passwordText;
    TapToEditText* m_descriptionText;
    QLineEdit* m_titleEditor;
    SecretLineEdit* m_passwordEditor;
    QPlainTextEdit* m_descriptionEditor;
    QString m_lastDescription;
    // What the title and description editors held when they opened: a field left as it was is not
    // the user's change, whatever the stored text holds (outer spaces, more than the limit).
    QString m_openedTitle;
    QString m_openedDescription;
    IconButton* m_moveButton;
    IconButton* m_deleteButton;
    IconButton* m_generateButton;
    IconButton* m_revealButton;
    IconButton* m_copyButton;
    IconButton* m_totpCodeButton;
    IconButton* m_manageTotpButton;
};
