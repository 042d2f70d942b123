/*
 * Shows the settings card for the interface language: a tile with a badge, the language's name and
 * a hint that, when clicked, opens a picker listing every supported language. The picker is a
 * DialogCard with its own scrolling list when setDesktop was last given true, and a BottomSheet
 * otherwise; both hold the same header widget with the list from buildList under it. Tapping a
 * tile hands its locale to the LocaleChooser found from this widget and, only if that succeeds,
 * closes the picker through the callback given to buildList. The card's own text is refreshed
 * through showLanguageInUse, both from retranslate on language-change events and from showEvent.
 */
#include "screens/settings/language_section.h"

#include "app_localizations.h"
#include "core/l10n/locale_chooser.h"
#include "core/l10n/localizations_holder.h"
#include "core/logging/log_categories.h"
#include "screens/settings/supported_languages.h"
#include "ui/controls/accessible_control.h"
#include "ui/controls/arrow_key_group.h"
#include "ui/controls/icon_label.h"
#include "ui/controls/text_label.h"
#include "ui/dialogs/bottom_sheet.h"
#include "ui/dialogs/dialog_card.h"
#include "ui/theme/focus_ring.h"
#include "ui/theme/widget_styles.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Upper bound in pixels for the desktop dialog only; the bottom sheet gets no width cap here.
constexpr int kDialogWidth = 500;
// Side length handed to WidgetStyles::setTile for every badge, in the list and on the card alike.
constexpr int kBadgeSide = 40;
// Shared by the focus ring and the painted outline, so the ring follows the tile's rounded shape.
constexpr qreal kLanguageCornerRadius = 10;

// A list item or the section's box: a tappable rounded tile.
class LanguageTile : public QAbstractButton
{
public:
    // The painted look depends only on m_selected, fixed here; a later change of the checked state
    // does not change how the tile is drawn. The card's own box is built with false, so it is
    // always drawn unselected.
    explicit LanguageTile(bool selected) : m_selected(selected)
    {
        // Tab and click both give focus, which the focus ring needs in order to show.
        setFocusPolicy(Qt::StrongFocus);
        FocusRing::setCornerRadius(this, kLanguageCornerRadius);
        setCursor(Qt::PointingHandCursor);
        // Fixed vertically: the height comes from sizeHint, that is from the layout's content.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // Owned by the tile; callers fill it through tileLayout and never replace it.
        m_layout = new QHBoxLayout(this);
        m_layout->setContentsMargins(12, 10, 12, 10);
        m_layout->setSpacing(12);
    }

    QHBoxLayout* tileLayout() const { return m_layout; }
    // QAbstractButton has no content size of its own, so both hints come from the layout that
    // holds the badge and texts.
    QSize sizeHint() const override { return m_layout->sizeHint(); }
    QSize minimumSizeHint() const override { return m_layout->minimumSize(); }

protected:
    // Selected tiles get a 2 px primary border over an 8% primary tint; the others a 1 px outline,
    // with surfaceVariant under the mouse and surfaceContainer otherwise.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor border = m_selected ? AppColors::primary() : AppColors::outlineVariant();
        const int width = m_selected ? 2 : 1;
        painter.setPen(QPen(border, width));
        painter.setBrush(m_selected     ? AppColors::withAlpha(AppColors::primary(), 0.08)
                         : underMouse() ? AppColors::surfaceVariant()
                                        : AppColors::surfaceContainer());
        // Inset by half the pen width so the whole stroke lands inside the widget: a 2 px pen
        // shrinks the rectangle by 1 px on each side, a 1 px pen by 0.5 px.
        painter.drawRoundedRect(QRectF(rect()).adjusted(width / 2.0, width / 2.0, -width / 2.0, -width / 2.0),
                                kLanguageCornerRadius, kLanguageCornerRadius);
    }

private:
    bool m_selected;
    QHBoxLayout* m_layout;
};

// The language in use when the list marks one, else the first.
QWidget* initialFocusIn(const QWidget* list)
{
    // findChildren searches recursively, so it reaches tiles that sit inside the dialog's scroll
    // area too.
    const QList<QAbstractButton*> items = list->findChildren<QAbstractButton*>();
    const auto selected =
        std::find_if(items.cbegin(), items.cend(), [](const QAbstractButton* item) { return item->isChecked(); });
    // With several checked tiles the first in child order wins; with no tiles at all value(0)
    // gives a null pointer.
    return selected != items.cend() ? *selected : items.value(0);
}

} // namespace

// The square that holds a language's code in upper case.
class LanguageBadge : public QLabel
{
public:
    // Filled primary when its language is selected, the lighter container colours otherwise; the
    // caller sets the text.
    explicit LanguageBadge(bool selected)
    {
        setObjectName(QStringLiteral("languageBadge"));
        setAlignment(Qt::AlignCenter);
        setFont(AppTheme::font(TextRole::BodyStrong));
        WidgetStyles::setTile(this, kBadgeSide, WidgetStyles::kCornerSmall,
                              selected ? AppColors::primary() : AppColors::primaryContainer(),
                              selected ? AppColors::onPrimary() : AppColors::onPrimaryContainer());
    }
};

// Fills the card's box with the badge, a name-and-hint column that takes the spare width, and a
// forward arrow. m_box is created as a LanguageTile, which is what makes the static_cast below
// valid.
LanguageSection::LanguageSection(QWidget* parent)
    : Card(parent), m_box(new LanguageTile(false)), m_badge(new LanguageBadge(false)),
      m_name(new TextLabel(TextRole::BodyStrong)),
      m_hint(new TextLabel(TextRole::Caption, AppColors::onSurfaceVariant()))
{
    setObjectName(QStringLiteral("settingsLanguageSection"));
    setIcon(AppIcon::Language);
    m_box->setObjectName(QStringLiteral("settingsLanguageButton"));
    m_name->setObjectName(QStringLiteral("settingsLanguageName"));
    m_name->alignToLayout();
    auto* layout = static_cast<LanguageTile*>(m_box)->tileLayout();
    layout->addWidget(m_badge);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_name);
    texts->addWidget(m_hint);
    layout->addLayout(texts, 1);
    auto* arrow = new IconLabel(AppIcon::Forward, AppColors::onSurfaceVariant(), 20);
    arrow->setObjectName(QStringLiteral("settingsLanguageArrow"));
    layout->addWidget(arrow);
    contentLayout()->addWidget(m_box);
    connect(m_box, &QAbstractButton::clicked, this, &LanguageSection::showLanguageSelector);
    // Fills the title, subtitle, hint and the language shown before the card is first displayed.
    retranslate();
}

AppLocale LanguageSection::currentLocale() const
{
    // A locale the user chose takes precedence over the one the chooser reports as current.
    if (const LocaleChooser* chooser = LocaleChooser::of(this))
        return chooser->chosenLocale().value_or(chooser->currentLocale());
    return AppLocale(QStringLiteral("en"));
}

// Builds a fresh picker on every click. The header holds the subtitle, with the list added under
// it, and the close callback captures the dialog or sheet pointer so a tap on a tile can close it.
void LanguageSection::showLanguageSelector()
{
    const AppLocalizations& texts = LocalizationsHolder::of(this);
    const AppLocale current = currentLocale();
    auto* header = new QWidget;
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    auto* subtitle = new TextLabel(texts.settingsLanguageSubtitle(), TextRole::Body, AppColors::onSurfaceVariant());
    headerLayout->addWidget(subtitle);

    if (m_desktop) {
        auto* dialog = new DialogCard(this, texts.settingsLanguageTitle());
        dialog->setObjectName(QStringLiteral("languageSelectorDialog"));
        dialog->setMaximumWidth(kDialogWidth);
        // The sheet scrolls by itself; the dialog's list scrolls below its fixed header.
        auto* scroll = new QScrollArea;
        // The scroll area takes no focus, so Tab moves from the header straight onto the tiles.
        scroll->setFocusPolicy(Qt::NoFocus);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        // Only the dialog path passes true for logging, so the debug lines are written only on
        // wide windows.
        scroll->setWidget(buildList(current, true, [dialog] { dialog->reject(); }));
        headerLayout->addWidget(scroll, 1);
        dialog->setContent(header);
        dialog->addAction(texts.commonClose(), DialogCard::ActionRole::Reject,
                          QStringLiteral("languageSelectorCloseButton"));
        // A click on the scrim beside the dialog closes it.
        dialog->setScrimDismisses(true);
        // Focus starts on the language in use, or on the first tile when none is checked.
        dialog->setInitialFocus(initialFocusIn(header));
        dialog->open();
    } else {
        auto* sheet = new BottomSheet(this, texts.settingsLanguageTitle());
        sheet->setObjectName(QStringLiteral("languageSelectorSheet"));
        // Unlike the dialog, the sheet gets no Close button of its own.
        sheet->setCloseButtonVisible(false);
        headerLayout->addWidget(buildList(current, false, [sheet] { sheet->dismiss(); }), 1);
        sheet->setContent(header);
        sheet->setInitialFocus(initialFocusIn(header));
        sheet->open();
    }
}

// Lays the tiles out top to bottom, one per SupportedLanguages::all() entry in that order, each
// built from whether it matches `current`.
QWidget* LanguageSection::buildList(const AppLocale& current, bool logItems, const std::function<void()>& close)
{
    auto* list = new QWidget;
    auto* layout = new QVBoxLayout(list);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(8);
    // A choice of one: the arrows walk the languages, as they walk radio buttons.
    auto* arrows = new ArrowKeyGroup(Qt::Vertical, list);
    for (const SupportedLanguage& language : SupportedLanguages::all()) {
        // This one flag drives the tile's outline, the badge colours, the name's style and colour,
        // the check icon and the checked state.
        const bool selected = SupportedLanguages::isLocaleMatch(language.locale, current);
        if (logItems)
            qCDebug(lcSettings).noquote() << QStringLiteral("locale: %1, currentLocale: %2, isSelected: %3")
                                                 .arg(language.locale.toString(), current.toString(),
                                                      selected ? QStringLiteral("true") : QStringLiteral("false"));
        auto* tile = new LanguageTile(selected);
        // One language of the list is in use: a choice of one. Given before the name, which makes
        // assistive technology describe the tile.
        AccessibleControl::setRole(tile, QAccessible::RadioButton);
        // For example, a locale whose string is "de" gives the name "languageItem_de".
        tile->setObjectName(QStringLiteral("languageItem_") + language.locale.toString());
        tile->setAccessibleName(language.name);
        // Checkable so that isChecked reports the selection to initialFocusIn and the radio state
        // to assistive technology.
        tile->setCheckable(true);
        tile->setChecked(selected);
        auto* badge = new LanguageBadge(selected);
        badge->setText(SupportedLanguages::badgeText(language.locale));
        tile->tileLayout()->addWidget(badge);
        auto* name = new TextLabel(language.name, selected ? TextRole::BodyStrong : TextRole::Body,
                                   selected ? AppColors::primary() : AppColors::onSurface());
        name->alignToLayout();
        tile->tileLayout()->addWidget(name, 1);
        if (selected) {
            auto* check = new QLabel;
            check->setPixmap(AppIcons::icon(AppIcon::CheckCircle, AppColors::primary()).pixmap(22, 22));
            tile->tileLayout()->addWidget(check);
        }
        // Copied by value into the lambda, since the loop variable does not outlive this
        // iteration.
        const AppLocale locale = language.locale;
        connect(tile, &QAbstractButton::clicked, this, [this, locale, logItems, close] {
            // The picker stays open when no LocaleChooser takes the choice.
            if (choose(locale, logItems))
                close();
        });
        layout->addWidget(tile);
        arrows->add(tile);
    }
    return list;
}

// Finds the chooser from this widget each time, so a section with no app object above it reports
// false and changes nothing.
bool LanguageSection::choose(const AppLocale& locale, bool logChoice)
{
    LocaleChooser* chooser = LocaleChooser::of(this);
    if (!chooser)
        return false;
    if (logChoice)
        qCDebug(lcSettings).noquote() << QStringLiteral("setting locale to: ") + locale.toString();
    chooser->setLocale(locale);
    return true;
}

void LanguageSection::changeEvent(QEvent* event)
{
    // Texts are refreshed before the base class handles the event.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    Card::changeEvent(event);
}

void LanguageSection::showEvent(QShowEvent* event)
{
    // A lazily built page makes this section before it hangs below the app object, where the
    // language in use is first known.
    showLanguageInUse();
    Card::showEvent(event);
}

void LanguageSection::retranslate()
{
    const AppLocalizations& texts = LocalizationsHolder::of(this);
    setTitle(texts.settingsLanguageTitle());
    setSubtitle(texts.settingsLanguageSubtitle());
    m_hint->setText(texts.settingsLanguageTapToChange());
    // Also refreshed here because the language's name and badge depend on the locale now in use.
    showLanguageInUse();
}

void LanguageSection::showLanguageInUse()
{
    const AppLocale current = currentLocale();
    // The name comes from the supported-language entry that shownFor picks, while the badge text
    // is made from the current locale itself.
    const SupportedLanguage& shown = SupportedLanguages::shownFor(current);
    m_badge->setText(SupportedLanguages::badgeText(current));
    m_name->setText(shown.name);
    // The box's accessible name follows the visible name, so assistive technology reads the
    // language in use.
    m_box->setAccessibleName(shown.name);
}
