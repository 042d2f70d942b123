#include "screens/account/social_login_button.h"

#include "app_localizations.h"
#include "core/l10n/localizations_holder.h"
#include "screens/account/google_icon_painter.h"
#include "ui/controls/spinner.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/widget_styles.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QStyleHints>

namespace {

constexpr int kSocialIconSize = 24;

// A black rounded square holding a white apple: a body of two lobes with a bite, and a leaf.
void paintAppleMark(QPainter& painter, qreal size)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawRoundedRect(QRectF(0, 0, size, size), size * 0.18, size * 0.18);
    const qreal u = size / 24.0;
    QPainterPath apple;
    apple.addEllipse(QRectF(6 * u, 8.5 * u, 6.5 * u, 10 * u));
    apple.addEllipse(QRectF(11.5 * u, 8.5 * u, 6.5 * u, 10 * u));
    apple.setFillRule(Qt::WindingFill);
    QPainterPath bite;
    bite.addEllipse(QRectF(15.5 * u, 10.5 * u, 4 * u, 4.5 * u));
    QPainterPath leaf;
    leaf.addEllipse(QRectF(12 * u, 4.5 * u, 2.5 * u, 4 * u));
    painter.setBrush(Qt::white);
    painter.drawPath(apple.subtracted(bite).united(leaf));
}

QPixmap markOf(SocialProvider provider, qreal devicePixelRatio)
{
    QPixmap pixmap(QSize(kSocialIconSize, kSocialIconSize) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    if (provider == SocialProvider::google)
        GoogleIconPainter().paint(painter, kSocialIconSize);
    else
        paintAppleMark(painter, kSocialIconSize);
    return pixmap;
}

} // namespace

SocialLoginButton::SocialLoginButton(SocialProvider provider, std::function<void()> onPressed, QWidget* parent)
    : QPushButton(parent), m_provider(provider), m_mark(new QLabel), m_label(new QLabel),
      m_spinner(new Spinner(nullptr, 20))
{
    setObjectName(provider == SocialProvider::google ? QStringLiteral("googleSignInButton")
                                                     : QStringLiteral("appleSignInButton"));
    // The mark and the label sit together in the middle in either reading direction.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 0, 16, 0);
    layout->setSpacing(12);
    layout->addStretch(1);
    m_mark->setPixmap(markOf(provider, devicePixelRatioF()));
    layout->addWidget(m_mark);
    layout->addWidget(m_label);
    layout->addWidget(m_spinner);
    layout->addStretch(1);
    m_spinner->setObjectName(QStringLiteral("signInWaitingSpinner"));
    m_spinner->hide();
    for (QWidget* part :
         {static_cast<QWidget*>(m_mark), static_cast<QWidget*>(m_label), static_cast<QWidget*>(m_spinner)})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    WidgetStyles::setProviderButton(this);
    m_clock.start();
    connect(this, &QPushButton::clicked, this, [this, onPressed = std::move(onPressed)] {
        const PressTime press{m_releaseTime, m_clock.elapsed()};
        if (completesTheStartingDoubleClick(press))
            return;
        // A press on the waiting button ends the wait; any other starts a sign-in.
        if (!m_busy)
            m_startingPress = press;
        onPressed();
    });
    retranslate();
}

bool SocialLoginButton::event(QEvent* event)
{
    // A window kept busy by the first press of a double-click gets to the second one late: the
    // release that makes a click brings the time the user let go, which the window's own clock
    // cannot tell.
    const bool release = event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::KeyRelease;
    if (release)
        m_releaseTime = static_cast<QInputEvent*>(event)->timestamp();
    const QPointer<SocialLoginButton> alive(this);
    const bool handled = QPushButton::event(event);
    if (release && alive)
        m_releaseTime = 0;
    return handled;
}

void SocialLoginButton::setBusy(bool busy)
{
    m_busy = busy;
    m_mark->setVisible(!busy);
    m_spinner->setVisible(busy);
    retranslate();
}

bool SocialLoginButton::completesTheStartingDoubleClick(const PressTime& press) const
{
    // Users double-click a button that opens something: the second press would end at once the
    // sign-in the first one started, or start another where the first ended at once (no client
    // configured, the browser refusing straight away).
    if (!m_startingPress)
        return false;
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    // Two presses the windowing system timed are measured on its clock; a click made in code has
    // only the button's own.
    if (m_startingPress->windowing != 0 && press.windowing != 0)
        return press.windowing >= m_startingPress->windowing &&
               press.windowing - m_startingPress->windowing < quint64(interval);
    return press.own - m_startingPress->own < interval;
}

void SocialLoginButton::retranslate()
{
    const AppLocalizations& messages = LocalizationsHolder::of(this);
    const QString text =
        m_provider == SocialProvider::google ? messages.continueWithGoogle() : messages.continueWithApple();
    // The user sees, and the screen reader hears, what a press does now.
    m_label->setText(m_busy ? messages.signInWaitingCancel() : text);
    setAccessibleName(m_busy ? messages.signInWaitingCancel() : text);
    setToolTip(m_busy ? messages.signInWaitingCancel() : QString());
}

void SocialLoginButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QPushButton::changeEvent(event);
}
