/*
 * Builds the scanner page as an app bar above a stack. The first page of the stack is the camera
 * view and the second is the error panel. A frame source opened from the installed camera feeds
 * it: frames go to the view, detections to onDetect() and failures to showFailure(). The camera
 * starts on the first show and is stopped once a code is taken, and again when the page is
 * destroyed. Delivery and closing both wait for the event loop before the navigator pops the page.
 * Texts come from the member pointers in Messages and are refreshed on each language change.
 */
#include "ui/qr_scanner/qr_scanner_page.h"

#include "app_localizations.h"
#include "core/l10n/localizations_holder.h"
#include "platform/qr_camera.h"
#include "ui/controls/icon_button.h"
#include "ui/controls/text_label.h"
#include "ui/navigation/navigator.h"
#include "ui/qr_scanner/qr_camera_view.h"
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

QrScannerPage::QrScannerPage(const Messages& messages, QWidget* parent)
    : QWidget(parent), m_messages(messages), m_source(QrCamera::installed().openFrameSource()),
      m_body(new QStackedWidget), m_view(new QrCameraView),
      m_title(new TextLabel(TextRole::Title, AppColors::onSurface())),
      m_errorText(new TextLabel(TextRole::Body, Qt::white)), m_errorCancel(new QPushButton)
{
    setAutoFillBackground(true);
    auto* close = new IconButton(AppIcon::Close, QCoreApplication::translate("QPlatformTheme", "Close"),
                                 QStringLiteral("qrScannerClose"));
    // The close button and the error panel's Cancel button both go through closePage(), which pops
    // the page without calling deliver().
    connect(close, &IconButton::clicked, this, &QrScannerPage::closePage);
    Navigator::setCloseButton(close);
    auto* appBar = new QHBoxLayout;
    appBar->setContentsMargins(8, 8, 16, 8);
    appBar->setSpacing(8);
    appBar->addWidget(close);
    appBar->addWidget(m_title, 1);

    auto* error = new QWidget;
    error->setObjectName(QStringLiteral("qrScannerError"));
    error->setAutoFillBackground(true);
    QPalette black = error->palette();
    black.setColor(QPalette::Window, Qt::black);
    error->setPalette(black);
    auto* icon = new QLabel;
    icon->setPixmap(AppIcons::icon(AppIcon::CameraOff, Qt::white).pixmap(48, 48));
    m_errorText->setObjectName(QStringLiteral("qrScannerErrorText"));
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorCancel->setObjectName(QStringLiteral("qrScannerCancel"));
    AppTheme::setButtonVariant(m_errorCancel, ButtonVariant::Filled);
    connect(m_errorCancel, &QPushButton::clicked, this, &QrScannerPage::closePage);
    auto* errorLayout = new QVBoxLayout(error);
    errorLayout->setContentsMargins(24, 24, 24, 24);
    errorLayout->setSpacing(16);
    errorLayout->addStretch(1);
    errorLayout->addWidget(icon, 0, Qt::AlignHCenter);
    errorLayout->addWidget(m_errorText);
    errorLayout->addWidget(m_errorCancel, 0, Qt::AlignHCenter);
    errorLayout->addStretch(1);

    // The order of the stack matters: index 0 is the camera view and index 1 is the error panel
    // that showFailure() switches to.
    m_body->addWidget(m_view);
    m_body->addWidget(error);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(appBar);
    layout->addWidget(m_body, 1);

    connect(m_source.get(), &QrFrameSource::frameChanged, m_view, &QrCameraView::setFrame);
    connect(m_source.get(), &QrFrameSource::detected, this, &QrScannerPage::onDetect);
    connect(m_source.get(), &QrFrameSource::failed, this, &QrScannerPage::showFailure);
    retranslate();
}

QrScannerPage::~QrScannerPage()
{
    m_source->stop();
}

void QrScannerPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A show event arrives each time the page is shown again, so this flag keeps the source from
    // being started more than once.
    if (m_started)
        return;
    m_started = true;
    m_source->start();
}

void QrScannerPage::onDetect(const QStringList& texts)
{
    // m_accepted makes the hand-over happen once. Detections that arrive after the first accepted
    // frame are ignored, whether they come before the source has stopped or before the deferred
    // pop has run.
    if (m_accepted || !take(texts))
        return;
    m_accepted = true;
    m_source->stop();
    // A zero-length timer runs deliver() and the pop after the source's signal handler has
    // returned, not inside it. Because the page is the context object, the lambda does not run if
    // the page is destroyed first.
    QTimer::singleShot(0, this, [this] {
        deliver();
        if (Navigator* navigator = Navigator::of(this))
            navigator->pop();
    });
}

void QrScannerPage::showFailure(QrFrameSource::Failure failure)
{
    m_failure = failure;
    // Switches to the error panel. retranslate() then fills in the text for this failure, and
    // focus moves to Cancel, the panel's only way onward.
    m_body->setCurrentIndex(1);
    retranslate();
    m_errorCancel->setFocus();
}

void QrScannerPage::closePage()
{
    QTimer::singleShot(0, this, [this] {
        if (Navigator* navigator = Navigator::of(this))
            navigator->pop();
    });
}

void QrScannerPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void QrScannerPage::retranslate()
{
    const AppLocalizations& texts = LocalizationsHolder::of(this);
    m_title->setText((texts.*m_messages.title)());
    m_view->setHint((texts.*m_messages.hint)());
    m_errorCancel->setText(texts.commonCancel());
    // Before any failure the error text is left untouched, because the error panel is not on
    // screen yet.
    if (!m_failure)
        return;
    switch (*m_failure) {
    case QrFrameSource::Failure::PermissionDenied:
        m_errorText->setText((texts.*m_messages.permissionDenied)());
        break;
    case QrFrameSource::Failure::Unsupported:
        m_errorText->setText((texts.*m_messages.unsupported)());
        break;
    case QrFrameSource::Failure::Other:
        m_errorText->setText((texts.*m_messages.otherFailure)());
        break;
    }
}
