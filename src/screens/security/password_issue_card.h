#pragma once

#include "core/security/security_analysis.h"

#include <QFrame>

class AppLocalizations;

// One entry that needs attention: a coloured badge naming the kind of issue, the entry's title and
// how long ago it was changed.
class PasswordIssueCard : public QFrame
{
    Q_OBJECT

public:
    PasswordIssueCard(const PasswordIssue& issue, const AppLocalizations& texts, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
