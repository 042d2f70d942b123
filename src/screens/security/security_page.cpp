/*
 * Shows the vault's security analysis. A SecurityAnalyzer runs over the vault repository:
 * published stores the report, and finished clears the loading flag and calls updateView.
 * updateView refreshes every text and rebuilds the issue rows and the attention cards. A full
 * analysis shows a spinner page, while a background refresh keeps the current view until it
 * finishes. arrange moves the same card widgets between the wide and narrow orders whenever the
 * breakpoint changes. Selecting the tab, or closing an entry dialog opened from a card, starts a
 * background refresh.
 */
#include "screens/security/security_page.h"

#include "app_localizations.h"
#include "core/l10n/localizations_holder.h"
#include "core/security/security_analyzer.h"
#include "core/vault/vault_repository.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "screens/account/logout_utils.h"
#include "screens/authenticator/authenticator_link_card.h"
#include "screens/security/password_issue_card.h"
#include "screens/security/score_card.h"
#include "screens/security/security_entry_dialog.h"
#include "ui/controls/accessible_control.h"
#include "ui/controls/card.h"
#include "ui/controls/section_header.h"
#include "ui/controls/spinner.h"
#include "ui/controls/text_label.h"
#include "ui/layout/breakpoint.h"
#include "ui/layout/layout_emptying.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/widget_styles.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr qint64 kRefreshAfterSeconds = 1;

QLabel* plainIconLabel(AppIcon icon, const QColor& color, int size)
{
    auto* label = new QLabel;
    label->setPixmap(AppIcons::icon(icon, color).pixmap(size, size));
    return label;
}

// One kind of issue in the issues card: a tinted row with its icon, title, count and priority chip.
QWidget* issueItem(AppIcon icon, const QColor& color, const QString& title, const QString& affected,
                   const QString& priority, bool highPriority)
{
    auto* item = new QFrame;
    item->setObjectName(QStringLiteral("securityIssueItem"));
    // The row is tinted with its kind's colour at 10% alpha.
    WidgetStyles::setPanel(item, WidgetStyles::kCornerSmall, AppColors::withAlpha(color, 0.1));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new TextLabel(title, TextRole::BodyStrong, color));
    texts->addWidget(new TextLabel(affected, TextRole::Caption, AppColors::onSurfaceVariant()));
    // A high-priority chip is filled with the error colour and has onError text; all other chips
    // use surfaceVariant with onSurface text.
    auto* chip = new TextLabel(priority, TextRole::Label, highPriority ? AppColors::onError() : AppColors::onSurface());
    chip->setObjectName(QStringLiteral("securityPriorityChip"));
    WidgetStyles::setChip(chip, WidgetStyles::Chip::Pill,
                          highPriority ? AppColors::error() : AppColors::surfaceVariant());
    auto* layout = new QHBoxLayout(item);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(12);
    layout->addWidget(plainIconLabel(icon, color, 20));
    layout->addLayout(texts, 1);
    layout->addWidget(chip, 0, Qt::AlignVCenter);
    return item;
}

} // namespace

SecurityPage::SecurityPage(TabNavigation::Navigate onNavigate,
                           TabNavigation::RegisterTabSelectedCallback registerTabSelectedCallback, QWidget* parent)
    : TabPage(TabNavigation::kSecurity, &AppLocalizations::securityDashboardTitle, std::move(onNavigate),
              LogoutUtils::actionFor(this), parent),
      m_analyzer(new SecurityAnalyzer(VaultRepository::instance(), this)), m_breakpoint(new Breakpoint(this)),
      m_stack(new QStackedWidget), m_subtitle(new TextLabel(TextRole::Body, AppColors::onSurfaceVariant())),
      m_column(new QVBoxLayout), m_authenticatorCard(new AuthenticatorLinkCard), m_scoreCard(new ScoreCard),
      m_statisticsCard(new Card), m_issuesCard(new Card), m_issueItems(new QWidget), m_recommendationsCard(new Card),
      m_recommendation(new TextLabel(TextRole::Body, AppColors::onSurfaceVariant())), m_attention(new QWidget),
      m_attentionTitle(new SectionHeader),
      m_attentionSubtitle(new TextLabel(TextRole::Body, AppColors::onSurfaceVariant())),
      m_attentionCards(new QVBoxLayout)
{
    setObjectName(QStringLiteral("securityPage"));

    auto* spinnerPage = new QWidget;
    auto* spinnerLayout = new QVBoxLayout(spinnerPage);
    auto* spinner = new Spinner;
    spinner->setObjectName(QStringLiteral("securityLoadingIndicator"));
    spinnerLayout->addWidget(spinner, 0, Qt::AlignCenter);
    // The spinner page is index 0 of the stack and the scroll area is index 1; updateView relies
    // on this order.
    m_stack->addWidget(spinnerPage);

    // Five rows are built in order: total, strong, medium, weak and average age, matching the
    // label and value arrays in updateStatistics.
    for (int row = 0; row < 5; ++row) {
        auto* layout = new QHBoxLayout;
        auto* label = new TextLabel(TextRole::Body, AppColors::onSurfaceVariant());
        auto* value = new TextLabel(TextRole::BodyStrong);
        value->setObjectName(QStringLiteral("securityStatistic%1").arg(row));
        layout->addWidget(label, 1);
        layout->addWidget(value);
        static const struct
        {
            AppIcon icon;
            QColor (*color)();
        } icons[] = {{AppIcon::CheckCircle, AppColors::success},
                     {AppIcon::Warning, AppColors::warning},
                     {AppIcon::ErrorOutline, AppColors::error}};
        // Only rows 1 to 3 get an icon, taken from icons[row - 1]: strong gets the success check,
        // medium the warning, weak the error icon.
        if (row >= 1 && row <= 3)
            layout->addWidget(plainIconLabel(icons[row - 1].icon, icons[row - 1].color(), 16));
        m_statisticsCard->contentLayout()->addLayout(layout);
        m_statisticLabels.append(label);
        // The labels and values are stored by row, so updateStatistics can index them directly.
        m_statisticValues.append(value);
    }
    m_statisticsCard->setObjectName(QStringLiteral("securityStatisticsCard"));

    // updateIssues deletes this widget's direct children and refills its layout, which is kept for
    // reuse.
    m_issueItems->setLayout(new QVBoxLayout);
    m_issueItems->layout()->setContentsMargins(0, 0, 0, 0);
    m_issuesCard->setObjectName(QStringLiteral("securityIssuesCard"));
    m_issuesCard->contentLayout()->addWidget(m_issueItems);

    m_recommendationsCard->setObjectName(QStringLiteral("securityRecommendationsCard"));
    m_recommendationsCard->setIcon(AppIcon::Shield);
    m_recommendation->setObjectName(QStringLiteral("securityRecommendation"));
    m_recommendationsCard->contentLayout()->addWidget(m_recommendation);

    m_attention->setObjectName(QStringLiteral("securityAttentionSection"));
    auto* attentionLayout = new QVBoxLayout(m_attention);
    attentionLayout->setContentsMargins(0, 0, 0, 0);
    attentionLayout->addWidget(m_attentionTitle);
    attentionLayout->addWidget(m_attentionSubtitle);
    attentionLayout->addLayout(m_attentionCards);

    auto* column = new QWidget;
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->addWidget(m_subtitle);
    columnLayout->addLayout(m_column);
    // The stretch keeps the cards at the top when they are shorter than the view.
    columnLayout->addStretch(1);
    m_column->setSpacing(16);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("securityScroll"));
    AccessibleControl::markRegion(scroll, &AppLocalizations::securityDashboardTitle);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(column);
    m_stack->addWidget(scroll);
    contentLayout()->addWidget(m_stack);

    // The first layout is set up before the breakpoint connection, so the page starts out in the
    // right order.
    arrange(m_breakpoint->isWide());
    connect(m_breakpoint, &Breakpoint::wideChanged, this, &SecurityPage::arrange);
    // A published report is only stored; the view changes when the analysis finishes.
    connect(m_analyzer, &SecurityAnalyzer::published, this,
            [this](const SecurityReport& report) { m_report = report; });
    connect(m_analyzer, &SecurityAnalyzer::finished, this, [this] {
        m_loading = false;
        updateView();
    });
    connect(this, &TabPage::tabSelected, this, &SecurityPage::refreshIfNeeded);

    // The first analysis is not a background one, so the spinner shows until it finishes.
    analyzeSecurity(false);
    registerForTabSelection(registerTabSelectedCallback);
}

void SecurityPage::analyzeSecurity(bool backgroundRefresh)
{
    // A foreground run switches the view to the spinner at once. A background run leaves the
    // current view in place until finished calls updateView.
    if (!backgroundRefresh) {
        m_loading = true;
        updateView();
    }
    const QDateTime now = Platform::clock().now();
    // The same instant is both recorded and handed to the analyzer.
    m_lastAnalysisStart = now;
    m_analyzer->start(now);
}

void SecurityPage::refreshIfNeeded()
{
    const QDateTime now = Platform::clock().now();
    // Whole seconds are counted with truncation, so 1999 ms gives 1 and is skipped, while 2000 ms
    // gives 2 and refreshes. When no analysis has started yet, it always refreshes.
    if (m_lastAnalysisStart && m_lastAnalysisStart->msecsTo(now) / 1000 <= kRefreshAfterSeconds)
        return;
    analyzeSecurity(true);
}

void SecurityPage::arrange(bool wide)
{
    // The widgets are only taken out of the column, not deleted, and then re-added in the new
    // order; a fresh row layout is created for the wide case.
    emptyLayout(m_column, EmptiedWidgets::Kept);
    m_scoreCard->setLarge(wide);
    // In both layouts, so that the card always belongs to the page; the sidebar stands in for it on
    // wide windows.
    m_column->addWidget(m_authenticatorCard);
    m_authenticatorCard->setVisible(!wide);
    // Wide windows put the score and statistics side by side at equal stretch, then issues,
    // attention and recommendations. Narrow windows stack score, issues, recommendations,
    // attention and statistics.
    if (wide) {
        auto* row = new QHBoxLayout;
        row->setSpacing(16);
        row->addWidget(m_scoreCard, 1);
        row->addWidget(m_statisticsCard, 1);
        m_column->addLayout(row);
        m_column->addWidget(m_issuesCard);
        m_column->addWidget(m_attention);
        m_column->addWidget(m_recommendationsCard);
    } else {
        m_column->addWidget(m_scoreCard);
        m_column->addWidget(m_issuesCard);
        m_column->addWidget(m_recommendationsCard);
        m_column->addWidget(m_attention);
        m_column->addWidget(m_statisticsCard);
    }
}

void SecurityPage::changeEvent(QEvent* event)
{
    // updateView re-reads every text, so a language change refreshes the whole page.
    if (event->type() == QEvent::LanguageChange)
        updateView();
    TabPage::changeEvent(event);
}

void SecurityPage::updateView()
{
    m_stack->setCurrentIndex(m_loading ? 0 : 1);
    const AppLocalizations& texts = LocalizationsHolder::of(this);
    m_subtitle->setText(texts.securityDashboardSubtitle());
    // The score's label and colour are both derived from the score by SecurityReport.
    m_scoreCard->setScore(m_report.score, SecurityReport::scoreLabel(m_report.score, texts),
                          SecurityReport::scoreColor(m_report.score));
    m_recommendationsCard->setTitle(texts.securityRecommendationsTitle());
    m_recommendation->setText(SecurityReport::recommendationText(m_report.counts, texts));
    updateIssues(texts);
    updateStatistics(texts);
    updateAttention(texts);
}

void SecurityPage::updateIssues(const AppLocalizations& texts)
{
    m_issuesCard->setTitle(texts.securityIssuesTitle());
    m_issuesCard->setSubtitle(texts.securityIssuesSubtitle());
    // Only the direct children are deleted; their labels and chips go with them.
    qDeleteAll(m_issueItems->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    const SecurityCounts& counts = m_report.counts;
    // Only kinds with a count above zero get a row, in the order weak (high priority), reused
    // (medium), old (low).
    if (counts.weak > 0)
        m_issueItems->layout()->addWidget(issueItem(
            AppIcon::Warning, AppColors::error(), texts.securityIssueWeakPasswords(),
            texts.securityIssuePasswordsAffected(counts.weak, QString()), texts.securityPriorityHigh(), true));
    if (counts.reused > 0)
        m_issueItems->layout()->addWidget(issueItem(
            AppIcon::Info, AppColors::warning(), texts.securityIssueReusedPasswords(),
            texts.securityIssuePasswordsAffected(counts.reused, QString()), texts.securityPriorityMedium(), false));
    if (counts.old > 0)
        m_issueItems->layout()->addWidget(
            issueItem(AppIcon::Info, AppColors::primary(), texts.securityIssueOldPasswords(),
                      texts.securityIssuePasswordsAffected(counts.old, QString()), texts.securityPriorityLow(), false));
    // With no issues, the container is hidden and the card shows only its title and subtitle.
    m_issueItems->setVisible(counts.weak > 0 || counts.reused > 0 || counts.old > 0);
}

void SecurityPage::updateStatistics(const AppLocalizations& texts)
{
    m_statisticsCard->setTitle(texts.securityStatisticsTitle());
    const SecurityCounts& counts = m_report.counts;
    // This order must match the rows built in the constructor.
    const QString labels[] = {texts.profileTotalPasswords(), texts.securityStatisticsStrongPasswords(),
                              texts.securityStatisticsMediumPasswords(), texts.securityStatisticsWeakPasswords(),
                              texts.securityStatisticsAverageAge()};
    const QString values[] = {QString::number(counts.total), QString::number(counts.strong),
                              QString::number(counts.medium), QString::number(counts.weak),
                              QString::number(m_report.averageAge) + u' ' + texts.securityStatisticsDays()};
    for (int row = 0; row < 5; ++row) {
        m_statisticLabels[row]->setText(labels[row]);
        m_statisticValues[row]->setText(values[row]);
    }
}

void SecurityPage::updateAttention(const AppLocalizations& texts)
{
    m_attentionTitle->setText(texts.securityPasswordsNeedingAttentionTitle());
    m_attentionSubtitle->setText(texts.securityPasswordsNeedingAttentionSubtitle());
    // The cards are made anew after every analysis, also the one that follows closing a card's
    // dialog: the keyboard stays at the place of the card it was on.
    int focusedCard = -1;
    for (int index = 0; index < m_attentionCards->count(); ++index) {
        const QWidget* card = m_attentionCards->itemAt(index)->widget();
        // The index is kept whether the card holds the focus itself or only contains the focused
        // widget.
        if (card && (card->hasFocus() || card->isAncestorOf(QApplication::focusWidget())))
            focusedCard = index;
    }
    emptyLayout(m_attentionCards, EmptiedWidgets::Deleted);
    // At most kShownIssues cards are made; the std::min keeps the count passed to first() within
    // the list's size.
    for (const PasswordIssue& issue :
         m_report.attention.first(std::min<qsizetype>(kShownIssues, m_report.attention.size()))) {
        auto* card = new PasswordIssueCard(issue, texts);
        // Each card keeps its own copy of the issue. open may return null, and then nothing is
        // connected. Once a dialog finishes, a background analysis runs and rebuilds these cards.
        connect(card, &PasswordIssueCard::activated, this, [this, issue] {
            if (SecurityEntryDialog* dialog = SecurityEntryDialog::open(this, issue))
                connect(dialog, &DialogCard::finished, this, [this] { analyzeSecurity(true); });
        });
        m_attentionCards->addWidget(card);
    }
    // The whole section is hidden when no issue needs attention.
    m_attention->setVisible(!m_report.attention.isEmpty());
    if (focusedCard < 0 || m_attentionCards->count() == 0)
        return;
    // The layout shows the new cards after this turn of the event loop; a hidden one takes no focus.
    QWidget* card = m_attentionCards->itemAt(std::min(focusedCard, m_attentionCards->count() - 1))->widget();
    // The card is the timer's context, so the call is dropped if the card is deleted before the
    // timer fires.
    QTimer::singleShot(0, card, [card] { card->setFocus(Qt::OtherFocusReason); });
}
