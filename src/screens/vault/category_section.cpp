/*
 * Shows the header of one vault category: a tap-to-edit name with an inline editor, an entry
 * count, delete, anchor and fold buttons, and below it an add-entry button. setCard() binds a Card
 * value and release() unbinds it, so one widget serves many categories; the buttons only forward
 * to the card's callbacks through callCopy. A rename swaps the label for the editor and is saved
 * on Enter, on focus loss or by commitOpenEdit(). updateView() derives what is visible and the
 * fixed height from the card and the editing flag.
 */
#include "screens/vault/category_section.h"

#include "app_localizations.h"
#include "core/l10n/localizations_holder.h"
#include "core/text/bidi_text.h"
#include "screens/vault/callback_copy.h"
#include "screens/vault/tap_to_edit_text.h"
#include "ui/controls/accessible_control.h"
#include "ui/controls/icon_button.h"
#include "ui/controls/pill_label.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

namespace {

// Header buttons are a 36-pixel square with a 20-pixel icon; delete passes the error colour, the
// others keep the muted default.
IconButton* headerButton(AppIcon icon, const char* name, const QColor& color = AppColors::onSurfaceVariant())
{
    auto* button = new IconButton(icon, QString(), QLatin1String(name));
    button->setIconSize(QSize(20, 20));
    button->setFixedSize(36, 36);
    button->setIconColor(color);
    return button;
}

} // namespace

CategorySection::CategorySection(QWidget* parent)
    : QWidget(parent), m_header(new QWidget),
      m_name(new TapToEditText(AppTheme::font(TextRole::TitleSmall), AppColors::onSurface())),
      m_nameEditor(new QLineEdit), m_count(new PillLabel(AppColors::surfaceVariant(), AppColors::onSurfaceVariant())),
      m_deleteButton(headerButton(AppIcon::Delete, "vaultCategoryDeleteButton", AppColors::error())),
      m_anchorButton(headerButton(AppIcon::Pin, "vaultCategoryAnchorButton")),
      m_foldButton(headerButton(AppIcon::ChevronUp, "vaultCategoryFoldButton")), m_addEntryButton(new QPushButton)
{
    setObjectName(QStringLiteral("vaultCategorySection"));
    m_name->setObjectName(QStringLiteral("vaultCategoryName"));
    m_nameEditor->setObjectName(QStringLiteral("vaultCategoryNameEditor"));
    m_nameEditor->setFont(AppTheme::font(TextRole::TitleSmall));
    m_nameEditor->setFrame(false);
    AccessibleControl::nameAfter(m_nameEditor, &AppLocalizations::vaultCategoryNameHint);
    m_nameEditor->installEventFilter(this);
    m_count->setObjectName(QStringLiteral("vaultCategoryCount"));
    m_count->setFont(AppTheme::font(TextRole::Caption));
    m_addEntryButton->setObjectName(QStringLiteral("vaultAddEntryButton"));
    m_addEntryButton->setIcon(AppIcons::icon(AppIcon::Add, AppColors::primary()));
    // A click leaves the focus where it is (in an editor being saved); the keyboard still reaches it.
    m_addEntryButton->setFocusPolicy(Qt::TabFocus);
    // Eight pixels shorter than its row, which matches the 8-pixel bottom margin of its line.
    m_addEntryButton->setFixedHeight(kAddEntryHeight - 8);
    m_header->setFixedHeight(kHeaderHeight);
    m_header->setCursor(Qt::OpenHandCursor);

    auto* headerLayout = new QHBoxLayout(m_header);
    headerLayout->setContentsMargins(12, 8, 8, 4);
    headerLayout->setSpacing(4);
    headerLayout->addWidget(m_name, 1);
    headerLayout->addWidget(m_nameEditor, 1);
    headerLayout->addWidget(m_count, 0, Qt::AlignVCenter);
    headerLayout->addWidget(m_deleteButton);
    headerLayout->addWidget(m_anchorButton);
    headerLayout->addWidget(m_foldButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    auto* addLine = new QHBoxLayout;
    addLine->setContentsMargins(12, 0, 12, 8);
    addLine->addWidget(m_addEntryButton);
    layout->addLayout(addLine);
    layout->addStretch(1);

    connect(m_name, &TapToEditText::activated, this, &CategorySection::startEditingCategoryName);
    // Each callback is checked first because a released card holds none; callCopy keeps it alive
    // if it rebinds this section.
    connect(m_deleteButton, &QToolButton::clicked, this, [this] {
        if (m_card.onDeleteCategory)
            callCopy(m_card.onDeleteCategory);
    });
    connect(m_anchorButton, &QToolButton::clicked, this, [this] {
        if (m_card.onAnchor)
            callCopy(m_card.onAnchor);
    });
    connect(m_foldButton, &QToolButton::clicked, this, [this] {
        if (m_card.onToggleExpanded)
            callCopy(m_card.onToggleExpanded);
    });
    connect(m_addEntryButton, &QPushButton::clicked, this, [this] {
        if (m_card.onAddEntry)
            callCopy(m_card.onAddEntry);
    });
    updateView();
}

// Reads only its arguments: expanded with adding allowed gives kHeaderHeight + kAddEntryHeight,
// every other case kHeaderHeight alone.
int CategorySection::heightFor(bool isExpanded, bool canAddEntry)
{
    return kHeaderHeight + (isExpanded && canAddEntry ? kAddEntryHeight : 0);
}

QList<QWidget*> CategorySection::focusChain() const
{
    return {m_name, m_nameEditor, m_deleteButton, m_anchorButton, m_foldButton, m_addEntryButton};
}

void CategorySection::setCard(Card card)
{
    // Compared before the move; the editor text follows a rename only when no edit is open, so a
    // new card does not overwrite what is being typed.
    const bool renamed = card.categoryName != m_card.categoryName;
    m_card = std::move(card);
    if (renamed && !m_isEditing)
        m_nameEditor->setText(m_card.categoryName);
    updateView();
}

void CategorySection::release()
{
    // As a row's: the buttons stand as they are for the next category bound to the card.
    const bool wasEditing = std::exchange(m_isEditing, false);
    // The card and its callbacks are dropped, and an open edit ends unsaved.
    m_card = {};
    m_nameEditor->clear();
    if (wasEditing)
        updateView();
}

void CategorySection::commitOpenEdit()
{
    saveCategoryName();
}

void CategorySection::startEditingCategoryName()
{
    // No renaming in search mode, and a second tap while editing keeps the current text and
    // selection.
    if (m_card.isSearchMode || m_isEditing)
        return;
    m_isEditing = true;
    m_nameEditor->setText(m_card.categoryName);
    // Recorded after setText, so it is compared with what the editor actually holds.
    m_openedName = m_nameEditor->text();
    updateView();
    m_nameEditor->setFocus(Qt::OtherFocusReason);
    m_nameEditor->selectAll();
}

void CategorySection::saveCategoryName()
{
    if (!m_isEditing)
        return;
    // A name left as it opened is no rename, though it may have spaces around it.
    const bool typed = m_nameEditor->text() != m_openedName;
    const QString name = m_nameEditor->text().trimmed();
    // Cleared before the view changes: hiding the focused editor sends a focus-out, and
    // eventFilter() then skips a second save.
    m_isEditing = false;
    // A name that trims to empty, such as "   ", is dropped and the stored name goes back into the
    // editor.
    if (name.isEmpty())
        m_nameEditor->setText(m_card.categoryName);
    // Read before updateView() hides the editor; the label then takes the focus so the keyboard
    // stays in the header.
    const bool hadFocus = m_nameEditor->hasFocus();
    updateView();
    if (hadFocus)
        m_name->setFocus(Qt::OtherFocusReason);
    // The callback comes last, after the view is settled, since it may rebind this section;
    // retyping " Work " for "Work" is no rename.
    if (typed && !name.isEmpty() && name != m_card.categoryName && m_card.onRename)
        callCopy(m_card.onRename, name);
}

bool CategorySection::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_nameEditor) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Consumed, so the line edit does not act on Return or Enter as well.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                saveCategoryName();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut && m_isEditing) {
            saveCategoryName();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CategorySection::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        updateView();
    QWidget::changeEvent(event);
}

void CategorySection::updateView()
{
    const AppLocalizations& texts = LocalizationsHolder::of(this);
    m_name->setText(m_card.categoryName);
    m_name->setVisible(!m_isEditing);
    m_name->setCursor(m_card.isSearchMode ? Qt::ArrowCursor : Qt::IBeamCursor);
    m_nameEditor->setVisible(m_isEditing);
    m_count->setText(QString::number(m_card.entryCount));
    m_deleteButton->setVisible(m_card.canDeleteCategory);
    m_deleteButton->setToolTipText(texts.vaultDeleteCategoryTitle());
    // Anchor needs both the permission and a callback; delete shows on permission alone.
    m_anchorButton->setVisible(m_card.canAnchor && bool(m_card.onAnchor));
    m_anchorButton->setToolTipText(texts.vaultAnchorCategoryTooltip());
    m_foldButton->setAppIcon(m_card.isExpanded ? AppIcon::ChevronUp : AppIcon::ChevronDown);
    m_foldButton->setToolTipText(m_card.isExpanded ? texts.vaultCollapseCategoryTooltip()
                                                   : texts.vaultExpandCategoryTooltip());
    // A search shows the cards in no order of their own, so nothing moves them then.
    const QString moveHint =
        m_card.isSearchMode ? QString()
                            : texts.vaultMoveCategoryKeys(
                                  BidiText::isolated(QKeySequence(kMoveUpKey).toString(QKeySequence::NativeText)),
                                  BidiText::isolated(QKeySequence(kMoveDownKey).toString(QKeySequence::NativeText)));
    // The same hint, empty in search mode, goes to the label, the fold button and the header
    // tooltip; the key names are isolated so they keep their order in a right-to-left sentence.
    m_name->setAccessibleDescription(moveHint);
    m_foldButton->setAccessibleDescription(moveHint);
    m_header->setToolTip(moveHint);
    m_addEntryButton->setText(texts.vaultAddEntry());
    m_addEntryButton->setVisible(m_card.isExpanded && m_card.canAddEntry);
    // Derived through heightFor(), so the add-entry row counts only when its button is visible.
    setFixedHeight(heightFor(m_card.isExpanded, m_card.canAddEntry));
}
