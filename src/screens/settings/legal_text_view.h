#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

class AppLocalizations;

// The body the privacy policy and the terms share: the "Last updated" line, the product's name
// and former name, then headed paragraphs shown as the catalogue gives them, line breaks and
// bullet lines included.
class LegalTextView : public QWidget
{
    Q_OBJECT

public:
    using Paragraph = QPair<QString, QString>;

    LegalTextView(const AppLocalizations& texts, const QList<Paragraph>& paragraphs, QWidget* parent = nullptr);
};
