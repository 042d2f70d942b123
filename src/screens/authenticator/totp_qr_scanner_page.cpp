#include "screens/authenticator/totp_qr_scanner_page.h"

#include "app_localizations.h"
#include "core/l10n/localizations_holder.h"
#include "platform.h"
#include "qr_camera.h"
#include "screens/authenticator/qr_camera_view.h"
#include "ui/controls/icon_button.h"
#include "ui/controls/text_label.h"
#include "ui/navigation/navigator.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

TotpQrScannerPage::TotpQrScannerPage(QWidget* parent)
    : QWidget(parent), m_source(QrCamera::installed().openFrameSource()), m_body(new QStackedWidget),
      m_view(new QrCameraView), m_title(new TextLabel(TextRole::Title, AppColors::onSurface())),
      m_errorText(new TextLabel(TextRole::Body, Qt::white)), m_errorCancel(new QPushButton)
{
    setObjectName(QStringLiteral("totpQrScannerPage"));
    setAutoFillBackground(true);
    auto* close = new IconButton(AppIcon::Close, QCoreApplication::translate("QPlatformTheme", "Close"),
                                 QStringLiteral("totpScannerClose"));
    connect(close, &IconButton::clicked, this, &TotpQrScannerPage::closePage);
    auto* appBar = new QHBoxLayout;
    appBar->setContentsMargins(8, 8, 16, 8);
    appBar->setSpacing(8);
    appBar->addWidget(close);
    appBar->addWidget(m_title, 1);

    auto* error = new QWidget;
    error->setObjectName(QStringLiteral("totpScannerError"));
    error->setAutoFillBackground(true);
    QPalette black = error->palette();
    black.setColor(QPalette::Window, Qt::black);
    error->setPalette(black);
    auto* icon = new QLabel;
    icon->setPixmap(AppIcons::icon(AppIcon::Camera, Qt::white).pixmap(48, 48));
    m_errorText->setObjectName(QStringLiteral("totpScannerErrorText"));
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setWordWrap(true);
    m_errorCancel->setObjectName(QStringLiteral("totpScannerCancel"));
    AppTheme::setButtonVariant(m_errorCancel, ButtonVariant::Filled);
    connect(m_errorCancel, &QPushButton::clicked, this, &TotpQrScannerPage::closePage);
    auto* errorLayout = new QVBoxLayout(error);
    errorLayout->setContentsMargins(24, 24, 24, 24);
    errorLayout->setSpacing(16);
    errorLayout->addStretch(1);
    errorLayout->addWidget(icon, 0, Qt::AlignHCenter);
    errorLayout->addWidget(m_errorText);
    errorLayout->addWidget(m_errorCancel, 0, Qt::AlignHCenter);
    errorLayout->addStretch(1);

    m_body->addWidget(m_view);
    m_body->addWidget(error);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(appBar);
    layout->addWidget(m_body, 1);

    connect(m_source.get(), &QrFrameSource::frameChanged, m_view, &QrCameraView::setFrame);
    connect(m_source.get(), &QrFrameSource::detected, this, &TotpQrScannerPage::onDetect);
    connect(m_source.get(), &QrFrameSource::failed, this, &TotpQrScannerPage::showFailure);
    retranslate();
}

TotpQrScannerPage::~TotpQrScannerPage()
{
    m_source->stop();
}

QString TotpQrScannerPage::matchingText(const QStringList& texts)
{
    for (const QString& text : texts) {
        const QString lower = text.toLower();
        if (lower.startsWith(QLatin1String("otpauth://")) || lower.startsWith(QLatin1String("otpauth-migration://")))
            return text;
    }
    return {};
}

void TotpQrScannerPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    m_source->start();
}

void TotpQrScannerPage::onDetect(const QStringList& texts)
{
    if (m_handled)
        return;
    const QString match = matchingText(texts);
    if (match.isEmpty())
        return;
    m_handled = true;
    m_source->stop();
    QTimer::singleShot(0, this, [this, match] {
        emit scanned(match);
        if (Navigator* navigator = Navigator::of(this))
            navigator->pop();
    });
}

void TotpQrScannerPage::showFailure(QrFrameSource::Failure failure)
{
    m_failure = failure;
    m_body->setCurrentIndex(1);
    retranslate();
    m_errorCancel->setFocus();
}

void TotpQrScannerPage::closePage()
{
    QTimer::singleShot(0, this, [this] {
        if (Navigator* navigator = Navigator::of(this))
            navigator->pop();
    });
}

void TotpQrScannerPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void TotpQrScannerPage::retranslate()
{
    const AppLocalizations& texts = LocalizationsHolder::of(this);
    m_title->setText(texts.totpScanQrTitle());
    m_view->setHint(texts.totpScanQrHint());
    m_errorCancel->setText(texts.commonCancel());
    if (!m_failure)
        return;
    switch (*m_failure) {
    case QrFrameSource::Failure::PermissionDenied:
        m_errorText->setText(texts.totpCameraPermission());
        break;
    case QrFrameSource::Failure::Unsupported:
        m_errorText->setText(texts.totpCameraUnsupported());
        break;
    case QrFrameSource::Failure::Other:
        m_errorText->setText(texts.totpInvalidQr());
        break;
    }
}
