#pragma once

#include "core/security/security_analysis.h"

#include <QFrame>

class AppLocalizations;

// One entry that needs attention: a coloured badge naming the kind of issue, the entry's title and
// how long ago it was changed. Activating it opens the entry for editing.
class PasswordIssueCard : public QFrame
{
    Q_OBJECT

public:
    PasswordIssueCard(const PasswordIssue& issue, const AppLocalizations& texts, QWidget* parent = nullptr);

signals:
    // A click, or Enter or Space while the card has the focus.
    void activated();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
