#pragma once

#include "core/security/security_analysis.h"
#include "ui/navigation/tab_page.h"

#include <QDateTime>
#include <optional>

class AuthenticatorLinkCard;
class Breakpoint;
class Card;
class QStackedWidget;
class QVBoxLayout;
class ScoreCard;
class SecurityAnalyzer;
class TextLabel;

// The security tab: the score of the vault's passwords, what lowers it and which entries need
// attention. The analysis runs when the page is made and again when the tab is selected at least
// two whole seconds after the last one started; a later analysis runs in the background and the
// previous results stay on screen until it replaces them.
class SecurityPage : public TabPage
{
    Q_OBJECT

public:
    static constexpr int kShownIssues = 10;

    SecurityPage(TabNavigation::Navigate onNavigate,
                 TabNavigation::RegisterTabSelectedCallback registerTabSelectedCallback, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void analyzeSecurity(bool backgroundRefresh);
    void refreshIfNeeded();
    void arrange(bool wide);
    void updateView();
    void updateIssues(const AppLocalizations& texts);
    void updateStatistics(const AppLocalizations& texts);
    void updateAttention(const AppLocalizations& texts);

    SecurityAnalyzer* m_analyzer;
    bool m_loading = true;
    SecurityReport m_report;
    std::optional<QDateTime> m_lastAnalysisStart;

    Breakpoint* m_breakpoint;
    QStackedWidget* m_stack;
    TextLabel* m_subtitle;
    QVBoxLayout* m_column;
    AuthenticatorLinkCard* m_authenticatorCard;
    ScoreCard* m_scoreCard;
    Card* m_statisticsCard;
    QList<TextLabel*> m_statisticLabels;
    QList<TextLabel*> m_statisticValues;
    Card* m_issuesCard;
    QWidget* m_issueItems;
    Card* m_recommendationsCard;
    TextLabel* m_recommendation;
    QWidget* m_attention;
    TextLabel* m_attentionTitle;
    TextLabel* m_attentionSubtitle;
    QVBoxLayout* m_attentionCards;
};
