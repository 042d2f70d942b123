/*
 * Builds the login screen and runs each way of signing in from it. The e-mail form lives in a
 * WelcomeCard under an AuthTabBar, placed beside or under a Card that holds the Google and Apple
 * buttons and the guest button; a Breakpoint switches between the two arrangements through
 * relayout. E-mail login goes handleLogin, AccountService::login, then loginAnswered. A provider
 * login goes handleGoogleLogin or handleAppleLogin, then validateProviderLogin,
 * AccountService::validateWithServer and completeProviderLogin, with each answer routed through
 * whenInPlace. m_googleFlow and m_appleFlowRunning together allow one provider flow at a time, and
 * endProviderFlow is the one place that clears either.
 */
#include "screens/account/login_page.h"

#include "app_localizations.h"
#include "core/account/account_service.h"
#include "core/account/account_sign_in.h"
#include "core/config/app_config.h"
#include "core/l10n/localizations_holder.h"
#include "core/logging/log_categories.h"
#include "core/text/bidi_text.h"
#include "core/text/text_trim.h"
#include "platform/platform.h"
#include "platform/platform_error.h"
#include "platform/sign_in.h"
#include "screens/account/account_routes.h"
#include "screens/account/auth_tab_bar.h"
#include "screens/account/divider_text.h"
#include "screens/account/social_login_button.h"
#include "screens/account/verify_code_page.h"
#include "screens/account/welcome_card.h"
#include "ui/clipboard/secret_line_edit.h"
#include "ui/controls/accessible_control.h"
#include "ui/controls/brand_mark.h"
#include "ui/controls/card.h"
#include "ui/controls/focus_scroll.h"
#include "ui/controls/text_label.h"
#include "ui/dialogs/waiting_dialog.h"
#include "ui/layout/breakpoint.h"
#include "ui/layout/centred_column.h"
#include "ui/navigation/app_header.h"
#include "ui/navigation/navigator.h"
#include "ui/snack_bar/snack_bar.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <exception>
#include <memory>

namespace {

// The column's cap when the breakpoint reports wide. Narrow windows cap it at kNarrowMaxWidth, so
// the stacked single column stays at most 480 pixels wide.
constexpr int kWideMaxWidth = 1000;
constexpr int kNarrowMaxWidth = 480;
constexpr int kSideShare = 1;
constexpr int kEdgeMargin = 9;
// Google failures stay up for 5000 ms instead of SnackBar::kDefaultMilliseconds. showGoogleFailure
// passes this for every kind of failure except a cancellation.
constexpr int kProviderErrorMilliseconds = 5000;

// Every error snack bar on this page goes through here, so they all share the Error kind and only
// the duration varies.
void showError(QWidget* page, const QString& text, int milliseconds = SnackBar::kDefaultMilliseconds)
{
    SnackBar::show(page, text, SnackBarKind::Error, milliseconds);
}

// How a Google sign-in that brought no account is told: a cancellation in a plain snack bar, the
// rest as errors. Google's own words keep their order inside a sentence of the other direction.
void showGoogleFailure(QWidget* page, const SignInResult& result)
{
    const AppLocalizations& texts = LocalizationsHolder::of(page);
    // The lambdas bind the page and the texts once. error shows a bare message, and detailed wraps
    // a reason in the googleSignInError sentence.
    const auto error = [page](const QString& text) { showError(page, text, kProviderErrorMilliseconds); };
    const auto detailed = [&](const QString& detail) { error(texts.googleSignInError(detail)); };
    // A Cancelled status returns before the reason is read, so the reason only matters for other
    // statuses. CancelledByUser still gives the same plain notice when it comes with a status
    // other than Cancelled.
    if (result.status == SignInResult::Status::Cancelled)
        return SnackBar::show(page, texts.googleSignInCanceled());
    switch (result.reason) {
    case SignInResult::Reason::ProviderWords:
        return detailed(BidiText::isolated(result.errorMessage));
    case SignInResult::Reason::CancelledByUser:
        return SnackBar::show(page, texts.googleSignInCanceled());
    case SignInResult::Reason::TimedOut:
        return error(texts.googleSignInTimedOut());
    case SignInResult::Reason::AnswerOfAnotherSignIn:
        return detailed(texts.googleSignInForeignAnswer());
    case SignInResult::Reason::NoAuthorizationCode:
        return detailed(texts.googleSignInNoAuthorizationCode());
    case SignInResult::Reason::NoAccessToken:
        return detailed(texts.googleSignInNoAccessToken());
    case SignInResult::Reason::AlreadyRunning:
        return detailed(texts.googleSignInAlreadyRunning());
    case SignInResult::Reason::NotConfigured:
        return detailed(texts.googleSignInNotConfigured());
    case SignInResult::Reason::ListenerUnavailable:
        return detailed(texts.googleSignInListenerUnavailable());
    }
}

} // namespace

// The member initializers build every child widget. The tab bar, the welcome card and the Google
// button get lambdas that call back into this page. The welcome card is handed the page's own
// e-mail and password edits, so handleLogin reads what was typed there. The tab bar starts at
// index 0, which matches m_selectedTab's default.
LoginPage::LoginPage(QWidget* parent)
    : QWidget(parent), m_breakpoint(new Breakpoint(this)), m_emailController(new QLineEdit(this)),
      m_passwordController(new SecretLineEdit(this)), m_scroll(new QScrollArea), m_column(new QWidget),
      m_columnLayout(new QVBoxLayout(m_column)), m_appHeader(new AppHeader), m_brandRow(new QWidget),
      m_brandTitle(new TextLabel(TextRole::Headline, AppColors::onSurface())),
      m_tagline(new TextLabel(TextRole::Body, AppColors::onSurfaceVariant())),
      m_panes(new QBoxLayout(QBoxLayout::LeftToRight)), m_formPane(new QWidget),
      m_tabBar(new AuthTabBar(0, [this](int index) { selectTab(index); })),
      m_welcomeCard(new WelcomeCard(
          m_emailController, m_passwordController, [this] { handleLogin(); }, [this] { handleRegister(); }, true)),
      m_socialCard(new Card),
      m_googleButton(new SocialLoginButton(SocialProvider::google, [this] { handleGoogleLogin(); })),
      m_divider(new DividerText), m_guestButton(new QPushButton)
{
    setObjectName(QStringLiteral("loginPage"));
    Navigator::setKeptThroughLock(this);
    setAutoFillBackground(true);
    // setAutoFillBackground paints the palette's Window role, so the page covers whatever lies
    // behind it with the page background colour.
    QPalette background = palette();
    background.setColor(QPalette::Window, AppColors::pageBackground());
    setPalette(background);
    m_emailController->setObjectName(QStringLiteral("loginEmailInput"));
    m_passwordController->setObjectName(QStringLiteral("loginPasswordInput"));

    // The log shows whether a client identifier is configured. An empty one is reported in words
    // rather than as a blank.
    const QString clientId = AppConfig::googleClientId();
    qCInfo(lcAccount).noquote() << QStringLiteral("Google sign-in on Linux with ") +
                                       (clientId.isEmpty() ? QStringLiteral("no client identifier configured")
                                                           : QStringLiteral("client identifier ") + clientId);

    auto* brandLayout = new QHBoxLayout(m_brandRow);
    brandLayout->setContentsMargins(0, 0, 0, 0);
    brandLayout->setSpacing(12);
    // Stretches on both sides keep the mark and the title centred as one group.
    brandLayout->addStretch(1);
    brandLayout->addWidget(new BrandMark(44, 26, AppIcon::Shield));
    m_brandTitle->setObjectName(QStringLiteral("loginBrandTitle"));
    brandLayout->addWidget(m_brandTitle);
    brandLayout->addStretch(1);
    m_tagline->setAlignment(Qt::AlignCenter);

    auto* formLayout = new QVBoxLayout(m_formPane);
    formLayout->setContentsMargins(0, 0, 0, 0);
    formLayout->setSpacing(16);
    formLayout->addWidget(m_tabBar);
    // Stretch 1 gives the welcome card the form pane's spare height, while the tab bar keeps its
    // natural height.
    formLayout->addWidget(m_welcomeCard, 1);

    m_columnLayout->setSpacing(20);
    m_columnLayout->addWidget(m_appHeader);
    m_columnLayout->addWidget(m_brandRow);
    m_columnLayout->addWidget(m_tagline);
    // m_panes is added empty with stretch 1. relayout fills it with the form and social panes in
    // the order the width calls for.
    m_columnLayout->addLayout(m_panes, 1);
    m_panes->setSpacing(24);
    // relayout expects m_socialCard to be complete, and its first call comes at the end of this
    // constructor.
    buildSocialCard();

    // The width-capped column sits inside CentredColumn, and kEdgeMargin keeps 9 pixels clear on
    // every side.
    auto* centred = new CentredColumn(m_column, kSideShare);
    centred->setContentsMargins(kEdgeMargin, kEdgeMargin, kEdgeMargin, kEdgeMargin);
    m_scroll->setWidget(centred);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The area is no stop of its own: it draws no focus, and it follows the field in focus.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    // relayout caps the column's width, so horizontal scrolling is never needed. Vertical
    // scrolling appears only when the content is taller than the page.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The viewport stays unpainted so the page's own background shows behind the column.
    m_scroll->viewport()->setAutoFillBackground(false);
    FocusScroll::keepFocusVisible(m_scroll);
    AccessibleControl::markRegion(m_scroll, &AppLocalizations::signIn);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);

    // The signal is connected so that later width changes rearrange the panes. The direct call
    // fills the panes for the starting width, and retranslate then sets every text.
    connect(m_breakpoint, &Breakpoint::wideChanged, this, &LoginPage::relayout);
    relayout(m_breakpoint->isWide());
    retranslate();
}

LoginPage::~LoginPage()
{
    // Leaving the page ends the Google sign-in it waits for, so that the next press may start one.
    if (m_googleFlow) {
        // The flow object is deleted before the platform cancel, so any answer the cancel brings
        // finds no receiver instead of reaching a page that is being destroyed.
        delete m_googleFlow.data();
        Platform::googleSignIn().cancel();
    }
}

QWidget* LoginPage::buildSocialCard()
{
    m_socialCard->setObjectName(QStringLiteral("socialLoginCard"));
    // The card stacks both provider buttons, the divider and the centred guest button. The final
    // stretch keeps them at the top when the card is taller than its content.
    QVBoxLayout* layout = m_socialCard->contentLayout();
    layout->setSpacing(14);
    layout->addWidget(m_googleButton);
    // The Apple button is not kept in a member, since nothing changes it later. The Google button,
    // by contrast, has its busy state set.
    layout->addWidget(new SocialLoginButton(SocialProvider::apple, [this] { handleAppleLogin(); }));
    layout->addWidget(m_divider);
    m_guestButton->setObjectName(QStringLiteral("continueAsGuestButton"));
    AppTheme::setButtonVariant(m_guestButton, ButtonVariant::Text);
    connect(m_guestButton, &QPushButton::clicked, this, &LoginPage::handleContinueAsGuest);
    layout->addWidget(m_guestButton, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return m_socialCard;
}

void LoginPage::relayout(bool wide)
{
    // Wide windows show the brand row and tagline and hide the compact header; narrow windows do
    // the reverse.
    m_appHeader->setVisible(!wide);
    m_brandRow->setVisible(wide);
    m_tagline->setVisible(wide);
    m_column->setMaximumWidth(wide ? kWideMaxWidth : kNarrowMaxWidth);
    m_welcomeCard->setWide(wide);
    // Both panes are taken out before being added back, so a change of direction never leaves one
    // in the layout twice or in the old order.
    m_panes->removeWidget(m_formPane);
    m_panes->removeWidget(m_socialCard);
    // Wide: the form beside the social card, equally wide. Narrow: the social card over the form.
    m_panes->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    if (wide) {
        m_panes->addWidget(m_formPane, 1);
        m_panes->addWidget(m_socialCard, 1);
    } else {
        // Narrow layouts give no stretch factors, so each pane takes its natural height in the
        // stacked column.
        m_panes->addWidget(m_socialCard);
        m_panes->addWidget(m_formPane);
    }
    // The top margin is 20 pixels only when wide. Narrow windows start directly with the app
    // header.
    m_columnLayout->setContentsMargins(16, wide ? 20 : 0, 16, 24);
}

void LoginPage::retranslate()
{
    const AppLocalizations& messages = LocalizationsHolder::of(this);
    m_brandTitle->setText(messages.appName());
    m_tagline->setText(messages.appTagline());
    m_socialCard->setTitle(messages.quickAccessTitle());
    m_socialCard->setSubtitle(messages.quickAccessSubtitle());
    m_divider->label()->setText(messages.orDivider());
    m_guestButton->setText(messages.continueAsGuest());
}

// Index 0 is the login tab, and any other index switches the welcome card to its non-login form.
// The chosen index is kept in m_selectedTab.
void LoginPage::selectTab(int index)
{
    m_selectedTab = index;
    m_tabBar->setSelectedIndex(index);
    m_welcomeCard->setLogin(index == 0);
}

void LoginPage::handleLogin()
{
    const AppLocalizations& messages = LocalizationsHolder::of(this);
    // The e-mail is trimmed before the empty check, so a field of only spaces still asks for an
    // e-mail. The password is taken as typed, spaces included.
    const QString email = TextTrim::trimmed(m_emailController->text()).toString();
    const QString password = m_passwordController->text();
    // The e-mail is checked first, so when both fields are empty only the e-mail prompt shows.
    if (email.isEmpty())
        return showError(this, messages.loginEnterEmail());
    if (password.isEmpty())
        return showError(this, messages.loginEnterPassword());

    // The waiting dialog is shared with the reply lambda, which keeps it alive until the server
    // answers and then closes it first.
    auto waiting = std::make_shared<WaitingDialog>(this);
    AccountService::login(
        email, password, std::nullopt,
        AccountService::Reply<UserLoginResult>(this, [this, waiting, email](BaseResponse<UserLoginResult> response) {
            waiting->close();
            // The response is moved into the deferred action, which runs only once the page is in
            // place again.
            whenInPlace([this, response = std::move(response), email] { loginAnswered(response, email); });
        }));
}

void LoginPage::loginAnswered(const BaseResponse<UserLoginResult>& response, const QString& email)
{
    const AppLocalizations& texts = LocalizationsHolder::of(this);
    // Any status other than 200, or a 200 without data, counts as a failure. The server's message
    // is shown when it has one, and the generic text otherwise.
    if (response.status != 200 || !response.data)
        return showError(this, response.message.isEmpty() ? texts.loginFailedGeneric() : response.message);
    // An accepted login without a session key still needs the e-mail code. The verification page
    // replaces this one, and nothing is stored yet.
    if (response.data->sessionKey.isEmpty()) {
        Navigator::of(this)->replace(new VerifyCodePage(email));
        return;
    }
    // If storing fails, the user stays on this page with an error instead of entering the app
    // without a saved account.
    try {
        AccountSignIn::storeEmailLogin(*response.data, email);
    } catch (const std::exception& error) {
        qCInfo(lcAccount).noquote() << QStringLiteral("Error saving account data: ") + QString::fromUtf8(error.what());
        return showError(this, texts.accountSaveFailed());
    }
    qCInfo(lcAccount).noquote() << QStringLiteral("Login successful: ") + response.data->userId;
    AccountRoutes::showApp(this);
}

void LoginPage::handleRegister()
{
    // This answers a finished registration: a 3-second success notice, a switch to the login tab,
    // and an emptied password field so the password is typed again to sign in.
    SnackBar::show(this, LocalizationsHolder::of(this).registrationSuccess(), SnackBarKind::Success, 3000);
    selectTab(0);
    m_passwordController->wipe();
}

void LoginPage::handleContinueAsGuest()
{
    // Only PlatformError is caught. Any stored account is cleared before the app opens as a guest,
    // and a failure to clear keeps the user here with the platform's own message.
    try {
        Account::clear();
    } catch (const PlatformError& error) {
        qCInfo(lcAccount).noquote() << QStringLiteral("Error removing the account: ") + QString::fromUtf8(error.what());
        return showError(this, LocalizationsHolder::of(this).genericError(QString::fromUtf8(error.what())));
    }
    AccountRoutes::showApp(this);
}

void LoginPage::handleGoogleLogin()
{
    // A press while Google sign-in waits ends it, so that the next press starts a new one.
    if (m_googleFlow) {
        qCInfo(lcAccount) << "Google sign-in: ended by the user";
        // The flow ends before the platform cancel, so any answer the cancel brings reaches a
        // deleted context. Only the plain cancellation notice below is shown.
        endProviderFlow(LoginPlatform::google);
        Platform::googleSignIn().cancel();
        return SnackBar::show(this, LocalizationsHolder::of(this).googleSignInCanceled());
    }
    // One provider flow at a time.
    if (m_appleFlowRunning)
        return;
    // Each attempt gets a new child object, and replies bound to it go with it. A late answer from
    // an ended attempt therefore never reaches the next one.
    m_googleFlow = new QObject(this);
    m_googleButton->setBusy(true);
    SignIn& google = Platform::googleSignIn();
    qCInfo(lcAccount) << "Google sign-in: ending any earlier session";
    google.signOut();
    qCInfo(lcAccount) << "Google sign-in: starting the interactive sign-in";
    // Because the reply is bound to m_googleFlow, pressing again or leaving the page drops it
    // unanswered.
    google.signIn(AsyncReply<SignInResult>(m_googleFlow, [this](const SignInResult& result) {
        if (result.status == SignInResult::Status::Success) {
            qCInfo(lcAccount) << "Google sign-in: account received";
            // On success, the Google e-mail goes in the code argument of the server check; Apple
            // puts its authorization code in that place.
            return validateProviderLogin(result, result.email, LoginPlatform::google);
        }
        if (result.status == SignInResult::Status::Cancelled)
            qCInfo(lcAccount) << "Google sign-in was cancelled or failed";
        else
            qCInfo(lcAccount).noquote() << QStringLiteral("Error signing in with Google: ") + result.errorMessage;
        // The failure is shown only once the page is in place, and ending the flow there also
        // clears the button's busy state.
        whenInPlace([this, result] {
            endProviderFlow(LoginPlatform::google);
            showGoogleFailure(this, result);
        });
    }));
}

void LoginPage::handleAppleLogin()
{
    // A running flow of either provider blocks a new start. Unlike Google, a second Apple press
    // does not cancel the Apple attempt already running.
    if (m_googleFlow || m_appleFlowRunning)
        return;
    SignIn& apple = Platform::appleSignIn();
    // An unavailable Apple sign-in is reported as a warning, and no flow is marked as running.
    if (!apple.isAvailable()) {
        SnackBar::show(this, LocalizationsHolder::of(this).appleNotAvailable(), SnackBarKind::Warning);
        return;
    }
    m_appleFlowRunning = true;
    // The reply is bound to the page itself, so an Apple attempt ends only with its answer or with
    // the page. m_appleFlowRunning stays true until then.
    apple.signIn(AsyncReply<SignInResult>(this, [this](const SignInResult& result) {
        switch (result.status) {
        case SignInResult::Status::Success: {
            // An empty e-mail or name is logged as "Not provided", so the log line never holds a
            // blank.
            const auto shown = [](const QString& value) {
                return value.isEmpty() ? QStringLiteral("Not provided") : value;
            };
            qCInfo(lcAccount).noquote() << QStringLiteral("Apple sign-in succeeded: email ") + shown(result.email) +
                                               QStringLiteral(", name ") + shown(result.displayName);
            // Apple's authorization code goes in the code argument of the server check.
            return validateProviderLogin(result, result.authorizationCode, LoginPlatform::apple);
        }
        case SignInResult::Status::Cancelled:
            qCInfo(lcAccount) << "Error signing in with Apple: cancelled by the user";
            return whenInPlace([this] {
                endProviderFlow(LoginPlatform::apple);
                SnackBar::show(this, LocalizationsHolder::of(this).appleSignInCanceled());
            });
        // NotAvailable and Failed share one error path, which shows the platform's message inside
        // appleSignInError.
        case SignInResult::Status::NotAvailable:
        case SignInResult::Status::Failed:
            qCInfo(lcAccount).noquote() << QStringLiteral("Error signing in with Apple: ") + result.errorMessage;
            return whenInPlace([this, result] {
                endProviderFlow(LoginPlatform::apple);
                showError(this, LocalizationsHolder::of(this).appleSignInError(result.errorMessage));
            });
        }
    }));
}

void LoginPage::validateProviderLogin(const SignInResult& result, const QString& code, LoginPlatform platform)
{
    // Without an ID token there is nothing for the server to check, so the flow ends at once with
    // an error.
    if (result.idToken.isEmpty()) {
        return whenInPlace([this, platform] {
            endProviderFlow(platform);
            showError(this, LocalizationsHolder::of(this).authTokenMissing());
        });
    }
    // The trimmed display name goes on to completeProviderLogin as the user name to store.
    const QString userName = TextTrim::trimmed(result.displayName).toString();
    // Google's answer goes with its flow, which a press may end; Apple's with the page.
    QObject* context = platform == LoginPlatform::google ? m_googleFlow.data() : this;
    AccountService::validateWithServer(
        result.idToken, code, platform,
        AccountService::ProviderReply(context, [this, userName, platform](auto response) {
            whenInPlace([this, response, userName, platform] { completeProviderLogin(response, userName, platform); });
        }));
}

void LoginPage::completeProviderLogin(const std::optional<BaseResponse<Account>>& response, const QString& userName,
                                      LoginPlatform platform)
{
    // The flow ends first, whatever the outcome, so the Google button is never left busy and Apple
    // can be tried again.
    endProviderFlow(platform);
    const AppLocalizations& messages = LocalizationsHolder::of(this);
    // An empty optional means the server gave no answer, which is reported as a connection warning
    // rather than an error.
    if (!response)
        return SnackBar::show(this, messages.serverConnectionFailed(), SnackBarKind::Warning);
    // The checks run in order: no answer, then a non-200 status with the server's message or the
    // generic text, then a 200 without account data. Only after all three is the account stored.
    if (response->status != 200)
        return showError(this, response->message.isEmpty() ? messages.loginFailedGeneric() : response->message);
    if (!response->data)
        return showError(this, messages.serverMissingAccountData());
    try {
        AccountSignIn::storeProviderLogin(*response->data, userName, wireName(platform));
    } catch (const std::exception& error) {
        qCInfo(lcAccount).noquote() << QStringLiteral("Error saving account data: ") + QString::fromUtf8(error.what());
        return showError(this, messages.accountSaveFailed());
    }
    qCInfo(lcAccount) << "Server validation successful - Account data saved";
    AccountRoutes::showApp(this);
}

void LoginPage::endProviderFlow(LoginPlatform platform)
{
    if (platform == LoginPlatform::apple) {
        // Apple's flow has no object of its own, so clearing the flag is all it takes to end it.
        m_appleFlowRunning = false;
        return;
    }
    // Whatever of the flow still runs answers no one.
    delete m_googleFlow.data();
    // If the flow already ended, m_googleFlow is null and the delete above does nothing, so ending
    // twice only resets the busy state again.
    m_googleButton->setBusy(false);
}

// Every deferred answer on this page goes through Navigator::whenInPlace with this page as the one
// it waits for.
void LoginPage::whenInPlace(std::function<void()> action)
{
    Navigator::whenInPlace(this, std::move(action));
}

void LoginPage::changeEvent(QEvent* event)
{
    // On a language change, every text is read again before the base handler runs.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}
