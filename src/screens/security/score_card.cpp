/*
 * Shows the security score in two ways at once. ScoreGauge paints one score as a ring with the
 * number inside or as a thin bar. ScoreCard owns one gauge of each shape and passes both the same
 * score and colour in setScore. It also keeps its fixed texts current through retranslate, which
 * runs at construction and on each language change.
 */
#include "screens/security/score_card.h"

#include "app_localizations.h"
#include "core/l10n/localizations_holder.h"
#include "ui/controls/text_label.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

// A score drawn as a ring with the number in its centre, or as a straight bar.
class ScoreGauge : public QWidget
{
public:
    enum class Shape { Ring, Bar };

    // A bar has a fixed height of 8 and takes whatever width the layout gives it; a ring is a
    // square of 96 until setSize changes it.
    explicit ScoreGauge(Shape shape) : m_shape(shape)
    {
        if (shape == Shape::Bar)
            setFixedHeight(8);
        else
            setSize(96);
    }

    void setSize(int diameter) { setFixedSize(diameter, diameter); }

    // The score is stored as given, with no clamping; paintEvent reads it as a share of 100. The
    // accessible name carries only the number.
    void setScore(int score, const QColor& color)
    {
        m_score = score;
        m_color = color;
        setAccessibleName(QString::number(score));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // For a score of 75 the share is 0.75.
        const qreal share = m_score / 100.0;
        if (m_shape == Shape::Bar) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(AppColors::outlineVariant());
            painter.drawRoundedRect(rect(), 4, 4);
            painter.setBrush(m_color);
            QRectF filled(rect());
            // The filled part is share times the full width: a 200 px bar at score 75 fills 150
            // px.
            filled.setWidth(filled.width() * share);
            // In right-to-left layouts the fill is moved so that its right edge meets the
            // widget's, and it grows from the right.
            if (layoutDirection() == Qt::RightToLeft)
                filled.moveRight(width());
            painter.drawRoundedRect(filled, 4, 4);
            return;
        }
        // The stroke is a twelfth of the diameter, 8 px for a 96 px ring. The ring is inset by
        // half a stroke so the pen stays inside the widget.
        const qreal stroke = width() / 12.0;
        const QRectF ring = QRectF(rect()).adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
        painter.setPen(QPen(AppColors::outlineVariant(), stroke));
        painter.drawEllipse(ring);
        painter.setPen(QPen(m_color, stroke, Qt::SolidLine, Qt::RoundCap));
        // Qt measures angles in sixteenths of a degree. The arc starts at 90° (the top), and a
        // negative span runs clockwise. Score 75 gives a span of -4320, which is 270° clockwise.
        painter.drawArc(ring, 90 * 16, -qRound(360 * 16 * share));
        QFont font = AppTheme::font(TextRole::Headline);
        // The number is a quarter of the diameter tall: 24 px on the 96 px ring, 32 px on the
        // large 128 px ring.
        font.setPixelSize(width() / 4);
        painter.setFont(font);
        painter.setPen(m_color);
        painter.drawText(rect(), Qt::AlignCenter, QString::number(m_score));
    }

private:
    Shape m_shape;
    int m_score = 0;
    QColor m_color;
};

// The ring sits beside a column holding the label, the keep-improving text and the trend row; the
// bar spans the full width below them. retranslate runs last, so the fixed texts are set before
// the card is first shown.
ScoreCard::ScoreCard(QWidget* parent)
    : Card(parent), m_ring(new ScoreGauge(ScoreGauge::Shape::Ring)), m_bar(new ScoreGauge(ScoreGauge::Shape::Bar)),
      m_label(new TextLabel(TextRole::Title)),
      m_keepImproving(new TextLabel(TextRole::Body, AppColors::onSurfaceVariant())),
      m_improving(new TextLabel(TextRole::Label, AppColors::success()))
{
    setObjectName(QStringLiteral("securityScoreCard"));
    m_ring->setObjectName(QStringLiteral("securityScoreRing"));
    m_label->setObjectName(QStringLiteral("securityScoreLabel"));

    auto* improvingRow = new QHBoxLayout;
    auto* trend = new QLabel;
    trend->setPixmap(AppIcons::icon(AppIcon::TrendingUp, AppColors::success()).pixmap(16, 16));
    improvingRow->addWidget(trend);
    improvingRow->addWidget(m_improving, 1);
    auto* texts = new QVBoxLayout;
    texts->addWidget(m_label);
    texts->addWidget(m_keepImproving);
    texts->addLayout(improvingRow);
    auto* row = new QHBoxLayout;
    row->setSpacing(24);
    row->addWidget(m_ring);
    row->addLayout(texts, 1);
    contentLayout()->addLayout(row);
    contentLayout()->addWidget(m_bar);
    retranslate();
}

void ScoreCard::setScore(int score, const QString& label, const QColor& color)
{
    m_ring->setScore(score, color);
    m_bar->setScore(score, color);
    m_label->setText(label);
}

void ScoreCard::setLarge(bool large)
{
    // Only the ring changes size; the bar keeps its height of 8.
    m_ring->setSize(large ? 128 : 96);
}

void ScoreCard::changeEvent(QEvent* event)
{
    // On a language change the texts are refreshed first, then the event goes on to Card's own
    // handling.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    Card::changeEvent(event);
}

void ScoreCard::retranslate()
{
    const AppLocalizations& texts = LocalizationsHolder::of(this);
    setTitle(texts.securityScoreTitle());
    setSubtitle(texts.securityScoreSubtitle());
    m_keepImproving->setText(texts.securityScoreKeepImproving());
    m_improving->setText(texts.securityScoreImproving());
}
