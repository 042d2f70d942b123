#include "core/desktop/auto_start_service.h"
#include "core/desktop/desktop_shell_service.h"
#include "core/vault/vault_repository.h"
#include "platform/method_channel.h"
#include "platform_fixture.h"
#include "screens/desktop/desktop_shell_host.h"
#include "screens/desktop/quick_password_search_panel.h"

#include <QApplication>
#include <QLineEdit>
#include <benchmark/benchmark.h>
#include <memory>

// The quick-search window over a vault of 10,000 entries in 200 categories, on the offscreen
// platform: from a hotkey press to the search shown with its field focused, and one keystroke in
// its field. The reference is reading that vault, which every quick search does once.

namespace {

constexpr int kEntries = 10000;
constexpr int kCategories = 200;
const QString kQuery = QStringLiteral("account \"service 12\"");

QString vaultText()
{
    VaultDocument document;
    for (int i = 0; i < kCategories; ++i)
        document.categories().append(VaultCategory{QStringLiteral("Category %1").arg(i), {}});
    for (int i = 0; i < kEntries; ++i) {
        document.categories()[i % kCategories].entries.append(VaultEntry{
            {VaultEntry::kTitle, QStringLiteral("Account %1 at Service %2").arg(i / kCategories).arg(i)},
            {VaultEntry::kPassword, QString(60, u'A')},
            {VaultEntry::kDescription, QStringLiteral("Login for the %1 team, created by Admin").arg(i % 7)},
        });
    }
    return document.toText();
}

// The in-memory facilities with the large vault, a host program that brings the window forward
// at once, and the window that shows the app.
struct QuickSearchSetup
{
    PlatformFixture platform;
    MethodChannel hostSide{QStringLiteral("quillbox/desktop_shell")};
    AutoStartService autoStart;
    DesktopShellService service{autoStart};
    QString queryText;

    QuickSearchSetup()
    {
        platform.keyValueStore().setString(VaultDocument::kStorageKey, vaultText());
        hostSide.setMethodCallHandler([](const MethodCall&) { return MethodResult::success(); });
        service.initialize();
    }
};

// The offscreen platform makes no window active, so the focus shows as the window's focus widget.
bool searchFieldFocused(const QWidget& window)
{
    const QWidget* focused = window.focusWidget();
    return focused && focused->objectName() == QLatin1String("quickSearchField");
}

void BM_HotkeyToFocusedSearch(benchmark::State& state)
{
    QuickSearchSetup setup;
    QWidget window;
    auto* host = new DesktopShellHost(new QWidget, setup.service, &window);
    window.resize(1200, 800);
    window.show();
    window.activateWindow();
    QApplication::processEvents();
    for (auto _ : state) {
        emit setup.platform.hotkey().pressed(DesktopShellService::hotkey());
        while (!searchFieldFocused(window))
            QApplication::processEvents();
        state.PauseTiming();
        host->closeQuickSearch();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HotkeyToFocusedSearch)->Unit(benchmark::kMillisecond);

// The query typed one character at a time, again and again; the time is per keystroke.
void BM_PanelKeystroke(benchmark::State& state)
{
    QuickSearchSetup setup;
    QuickPasswordSearchPanel panel([] {}, setup.queryText);
    panel.resize(560, 520);
    panel.show();
    QApplication::processEvents();
    auto* field = panel.findChild<QLineEdit*>(QStringLiteral("quickSearchField"));
    qsizetype length = 0;
    for (auto _ : state) {
        length = length % kQuery.size() + 1;
        field->setText(kQuery.first(length));
    }
}
BENCHMARK(BM_PanelKeystroke)->Unit(benchmark::kMillisecond);

void BM_ReadLargeVault(benchmark::State& state)
{
    QuickSearchSetup setup;
    const QString text = setup.platform.keyValueStore().string(VaultDocument::kStorageKey).value_or(QString());
    for (auto _ : state)
        benchmark::DoNotOptimize(VaultDocument::fromText(text).categories().size());
}
BENCHMARK(BM_ReadLargeVault)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
