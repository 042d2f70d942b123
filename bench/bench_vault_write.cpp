// The vault tab's changes as the user makes them, by the mouse and the keys on the tab itself, over a
// large vault stored in SQLite with 2,000 authenticator accounts beside it: an entry's title (a click
// on it, End, q, Return), a category's name the same way, an entry moved (its move button, Return in
// the picker) and an entry deleted (its delete button, then Delete), at 10,000 and 100,000 entries.
// The vault is stored as an import or another device leaves it, each category oldest entry first, so
// the tab shows it in another order than the store holds.
//
// Each run starts as the app does, reading a store it has not seen, and makes ten changes: the first
// one after the start counts with the others. The time counted runs from the change's last key or
// click to the frame on the screen that shows the list anew; the run goes on until the write has
// landed. Meanwhile another thread asks the window every 2 ms, as the window manager's ping does: the
// longest the window took to answer is the slowest stall. The counters give the median, the first
// and the slowest frame and the slowest stall.
//
// Ten title edits in a burst, each as soon as the window shows the one before: the time from the last
// Return until a connection of its own finds all ten in the store file.
#include "core/vault/vault_repository.h"
#include "first_frame_probe.h"
#include "platform/linux/sqlite_key_value_store.h"
#include "platform/platform.h"
#include "platform_fixture.h"
#include "screens/vault/category_section.h"
#include "screens/vault/tap_to_edit_text.h"
#include "screens/vault/vault_entry_item.h"
#include "screens/vault/vault_list_view.h"
#include "screens/vault/vault_page.h"
#include "seeded_stores.h"
#include "widget_benchmarks_main.h"

#include <QApplication>
#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kAccounts = 2'000;

enum class Change { EntryTitle, CategoryName, Move, Delete };

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Asks the window every 2 ms from a thread of its own and keeps the longest wait for an answer.
class Pinger
{
public:
    Pinger()
        : m_thread([this] {
              while (!m_stop) {
                  const Clock::time_point sent = Clock::now();
                  QMetaObject::invokeMethod(
                      qApp, [slowest = m_slowest, sent] { *slowest = std::max(*slowest, millisecondsSince(sent)); },
                      Qt::QueuedConnection);
                  std::this_thread::sleep_for(std::chrono::milliseconds(2));
              }
          })
    {
    }
    ~Pinger() { stop(); }

    // The longest wait, once every ping sent has been answered.
    double stop()
    {
        if (m_thread.joinable()) {
            m_stop = true;
            m_thread.join();
            QCoreApplication::processEvents();
        }
        return *m_slowest;
    }

private:
    std::shared_ptr<double> m_slowest = std::make_shared<double>(0);
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

bool inVaultList(const QWidget& widget)
{
    for (const QObject* ancestor = widget.parent(); ancestor; ancestor = ancestor->parent()) {
        if (ancestor->objectName() == QLatin1String("vaultList"))
            return true;
    }
    return false;
}

// The events of the window, as its event loop takes them: what was let go meanwhile (a closed dialog) is
// deleted as well.
void runEvents(int milliseconds)
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, milliseconds);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void runEventsFor(std::chrono::milliseconds span)
{
    const Clock::time_point until = Clock::now() + span;
    while (Clock::now() < until)
        runEvents(10);
}

// Runs the event loop until `done` holds.
void runEventsUntil(const std::function<bool()>& done)
{
    while (!done())
        runEvents(5);
}

// The stored vault: `entries` entries in categories of 50, with real cipher texts, each category
// oldest entry first.
QString oldestFirstVault(int entries)
{
    const QString password = EncryptionService::encryptPassword(QStringLiteral("S3cret-passw0rd!"));
    const QDateTime start(QDate(2025, 1, 1), QTime(0, 0));
    nlohmann::ordered_json vault = nlohmann::ordered_json::object();
    for (int c = 0; c < entries / SeededStores::kEntriesPerCategory; ++c) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (int e = 0; e < SeededStores::kEntriesPerCategory; ++e) {
            const QDateTime time = start.addSecs(qint64(c) * SeededStores::kEntriesPerCategory + e);
            list.push_back({{"title", SeededStores::entryTitle(c, e)},
                            {"password", password.toStdString()},
                            {"description", SeededStores::entryDescription(c, e)},
                            {"updatedTime", time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toStdString()}});
        }
        vault[SeededStores::categoryName(c)] = std::move(list);
    }
    return QString::fromStdString(vault.dump());
}

// The app started over a store of its own: the vault and the accounts stored in a new SQLite file,
// then the vault tab made and shown, which reads them as the start does.
class StartedTab
{
public:
    explicit StartedTab(int entries)
    {
        m_platform.useVaultKey('k');
        m_path = m_directory.filePath(QStringLiteral("store"));
        Platform::setKeyValueStore(std::make_unique<SqliteKeyValueStore>(m_path));
        Platform::keyValueStore().setString(VaultDocument::kStorageKey, oldestFirstVault(entries));
        SeededStores::addAccounts(kAccounts);
        m_page = std::make_unique<VaultPage>(TabNavigation::Navigate{}, TabNavigation::RegisterTabSelectedCallback{});
        m_page->resize(1200, 800);
        m_page->show();
        QApplication::setActiveWindow(m_page.get());
        runEventsFor(std::chrono::milliseconds(300));
    }

    ~StartedTab()
    {
        VaultRepository::instance().finishWrites();
        m_page.reset();
        QCoreApplication::processEvents();
    }

    VaultPage& page() { return *m_page; }
    const QString& storePath() const { return m_path; }
    // Each change a second after the one before, so that it stands newest.
    void tick() { m_platform.clock().advance(1000); }

    const VaultCategory& firstCategory() const { return m_page->state().categories().at(0); }
    // The first category's first row, or its card, once the list has made it.
    VaultEntryItem* firstRow() const
    {
        VaultEntryItem* row = nullptr;
        runEventsUntil(
            [&] { return (row = m_page->list()->entryWidget(firstCategory().entries.at(0).uid())) != nullptr; });
        return row;
    }
    CategorySection* firstSection() const
    {
        CategorySection* section = nullptr;
        runEventsUntil([&] { return (section = m_page->list()->sectionWidget(firstCategory().name)) != nullptr; });
        return section;
    }

private:
    PlatformFixture m_platform;
    QTemporaryDir m_directory;
    QString m_path;
    std::unique_ptr<VaultPage> m_page;
};

// The widget named `name` within `parent`, once the window has made it and shows it.
template <typename Widget> Widget* shown(const QWidget& parent, const char* name)
{
    Widget* widget = nullptr;
    runEventsUntil([&] {
        const QList<Widget*> named = parent.findChildren<Widget*>(QLatin1String(name));
        const auto visible = std::find_if(named.cbegin(), named.cend(), [](Widget* each) { return each->isVisible(); });
        widget = visible == named.cend() ? nullptr : *visible;
        return widget != nullptr;
    });
    return widget;
}

// Waits until the dialog named `name` that the change before closed is gone.
void goneFrom(const QWidget& parent, const char* name)
{
    runEventsUntil([&] { return !parent.findChild<QWidget*>(QLatin1String(name)); });
}

// A click on the text that opens the editor, then End and q: the editor, ready for its Return.
QLineEdit* typeIntoEditor(QWidget& owner, const char* text, const char* editor)
{
    QTest::mouseClick(shown<TapToEditText>(owner, text), Qt::LeftButton);
    auto* field = shown<QLineEdit>(owner, editor);
    runEventsUntil([field] { return field->hasFocus(); });
    QTest::keyClick(field, Qt::Key_End);
    QTest::keyClick(field, Qt::Key_Q, Qt::NoModifier);
    return field;
}

// Everything of the change up to its last key or click, which `finish` then makes; the window has
// settled in between, so that only what the change itself does counts.
std::function<void()> prepareChange(Change change, StartedTab& tab)
{
    switch (change) {
    case Change::EntryTitle: {
        QLineEdit* field = typeIntoEditor(*tab.firstRow(), "vaultEntryTitle", "vaultEntryTitleEditor");
        return [field] { QTest::keyClick(field, Qt::Key_Return); };
    }
    case Change::CategoryName: {
        QLineEdit* field = typeIntoEditor(*tab.firstSection(), "vaultCategoryName", "vaultCategoryNameEditor");
        return [field] { QTest::keyClick(field, Qt::Key_Return); };
    }
    case Change::Move: {
        goneFrom(tab.page(), "vaultMoveEntryPicker");
        QTest::mouseClick(shown<QWidget>(*tab.firstRow(), "vaultEntryMoveButton"), Qt::LeftButton);
        auto* search = shown<QLineEdit>(tab.page(), "vaultMoveEntrySearch");
        runEventsUntil([search] { return search->hasFocus(); });
        return [search] { QTest::keyClick(search, Qt::Key_Return); };
    }
    case Change::Delete: {
        goneFrom(tab.page(), "confirmDialog");
        QTest::mouseClick(shown<QWidget>(*tab.firstRow(), "vaultEntryDeleteButton"), Qt::LeftButton);
        auto* confirm = shown<QPushButton>(tab.page(), "confirmDialogConfirm");
        return [confirm] { QTest::mouseClick(confirm, Qt::LeftButton); };
    }
    }
    return {};
}

void BM_VaultChangeToRow(benchmark::State& state)
{
    StartedTab tab(int(state.range(0)));
    const std::unique_ptr<KeyValueStore> reader = std::make_unique<SqliteKeyValueStore>(tab.storePath());
    std::vector<double> frames;
    double slowestStall = 0;
    for (auto _ : state) {
        tab.tick();
        const std::function<void()> finish = prepareChange(Change(state.range(1)), tab);
        runEventsFor(std::chrono::milliseconds(100));
        const quint64 before = reader->keyRevision(VaultDocument::kStorageKey);
        bool painted = false;
        const FirstFrameProbe probe(inVaultList, [&painted] { painted = true; });
        Pinger pinger;
        const Clock::time_point start = Clock::now();
        finish();
        runEventsUntil([&painted] { return painted; });
        const double frame = millisecondsSince(start);
        runEventsUntil([&] { return reader->keyRevision(VaultDocument::kStorageKey) != before; });
        // The write's end is taken in on the event loop too.
        runEventsFor(std::chrono::milliseconds(20));
        slowestStall = std::max(slowestStall, pinger.stop());
        frames.push_back(frame);
        state.SetIterationTime(frame / 1e3);
    }
    state.counters["firstMs"] = frames.front();
    std::sort(frames.begin(), frames.end());
    state.counters["medianMs"] = frames[frames.size() / 2];
    state.counters["slowestMs"] = frames.back();
    state.counters["slowestStallMs"] = slowestStall;
}
BENCHMARK(BM_VaultChangeToRow)
    ->ArgNames({"entries", "change"})
    ->ArgsProduct({{10'000, 100'000}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);

// The title typed anew, as each edit of the burst leaves it.
QString burstTitle(const QString& original, int edits)
{
    return original + QString(edits, QLatin1Char('q'));
}

// Reads every revision of the vault that lands in the store file, on a thread and a connection of
// its own so the window goes on meanwhile, until one holds `text`; answers when that revision was seen.
class StoreWatcher
{
public:
    StoreWatcher(const QString& path, QByteArray text)
        : m_thread([this, path, text = std::move(text)] {
              const SqliteKeyValueStore reader(path);
              quint64 seen = reader.keyRevision(VaultDocument::kStorageKey);
              while (!m_found) {
                  const quint64 revision = reader.keyRevision(VaultDocument::kStorageKey);
                  if (revision == seen) {
                      std::this_thread::sleep_for(std::chrono::milliseconds(1));
                      continue;
                  }
                  const Clock::time_point at = Clock::now();
                  seen = revision;
                  if (reader.string(VaultDocument::kStorageKey).value_or(QString()).toUtf8().contains(text)) {
                      m_foundAt = at;
                      m_found = true;
                  }
              }
          })
    {
    }

    Clock::time_point foundAt()
    {
        runEventsUntil([this] { return bool(m_found); });
        m_thread.join();
        return m_foundAt;
    }

private:
    std::atomic<bool> m_found{false};
    Clock::time_point m_foundAt;
    std::thread m_thread;
};

void BM_TitleBurstToStore(benchmark::State& state)
{
    std::vector<double> times;
    for (auto _ : state) {
        StartedTab tab(int(state.range(0)));
        const auto shownTitle = [&tab] {
            return tab.firstRow()->findChild<TapToEditText*>(QStringLiteral("vaultEntryTitle"))->text();
        };
        const QString original = shownTitle();
        StoreWatcher watcher(tab.storePath(), '"' + burstTitle(original, 10).toUtf8() + '"');
        Clock::time_point lastReturn;
        for (int edit = 1; edit <= 10; ++edit) {
            tab.tick();
            QLineEdit* field = typeIntoEditor(*tab.firstRow(), "vaultEntryTitle", "vaultEntryTitleEditor");
            lastReturn = Clock::now();
            QTest::keyClick(field, Qt::Key_Return);
            runEventsUntil([&] { return shownTitle() == burstTitle(original, edit); });
        }
        const double landed = std::chrono::duration<double, std::milli>(watcher.foundAt() - lastReturn).count();
        times.push_back(landed);
        state.SetIterationTime(landed / 1e3);
    }
    std::sort(times.begin(), times.end());
    state.counters["medianMs"] = times[times.size() / 2];
    state.counters["slowestMs"] = times.back();
}
BENCHMARK(BM_TitleBurstToStore)
    ->ArgNames({"entries"})
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return runWidgetBenchmarks(argc, argv);
}
