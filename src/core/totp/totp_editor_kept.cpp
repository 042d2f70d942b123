/*
 * Keeps at most one unsaved authenticator sheet in a process-wide slot and moves it between that
 * slot and the key-value store as a JSON object. keep, take and isWaiting touch the slot alone.
 * keepForNextRun empties the slot into the store, and bringBackFromLastRun fills an empty slot
 * from the store, recording the exact stored text in storedAs. forget removes the store entry only
 * while it still holds that text, and storedForm and keptFrom must agree on the members.
 */
#include "core/totp/totp_editor_kept.h"

#include "core/logging/log_categories.h"
#include "core/text/json_string.h"
#include "platform/key_value_store.h"
#include "platform/platform.h"

#include <nlohmann/json.hpp>
#include <string>

namespace {

using Json = nlohmann::ordered_json;

const QString kStorageKey = QStringLiteral("totp_pending_editor");

// A function-local static: one slot per process, so keep() replaces any sheet already waiting.
std::optional<TotpEditorKept>& waiting()
{
    static std::optional<TotpEditorKept> kept;
    return kept;
}

// Members in this order: opened (absent for a new account), issuer, label, secret (sealed), imported
// (absent when the secret brought no code settings).
Json storedForm(const TotpEditorKept& kept)
{
    // ordered_json keeps insertion order, so the members are written in the order listed above.
    Json stored = Json::object();
    if (kept.opened)
        stored["opened"] = kept.opened->toMap();
    stored["issuer"] = JsonString::utf8Of(kept.issuer);
    stored["label"] = JsonString::utf8Of(kept.label);
    stored["secret"] = kept.sealedSecret.toStdString();
    // Unlike TotpItem's members, digits and period are written as JSON numbers, which keptFrom
    // requires.
    if (kept.imported) {
        stored["imported"] = {{"algorithm", kept.imported->algorithm.toStdString()},
                              {"digits", kept.imported->digits},
                              {"period", kept.imported->period}};
    }
    return stored;
}

// An absent member, or one that is not a string, reads as empty text, so a missing issuer comes
// back as an empty field.
QString keptText(const Json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return {};
    return JsonString::textOf(found->get_ref<const std::string&>());
}

// None when the text is not the stored form's object.
std::optional<TotpEditorKept> keptFrom(const QString& text)
{
    // With exceptions off, malformed text yields a discarded value, which is not an object, so bad
    // text gives none instead of a throw.
    const Json stored = Json::parse(text.toStdString(), nullptr, false);
    if (!stored.is_object())
        return std::nullopt;
    TotpEditorKept kept{std::nullopt, keptText(stored, "issuer"), keptText(stored, "label"), keptText(stored, "secret"),
                        std::nullopt};
    if (const auto opened = stored.find("opened"); opened != stored.end() && opened->is_object())
        kept.opened = TotpItem::fromMap(*opened);
    if (const auto imported = stored.find("imported"); imported != stored.end() && imported->is_object()) {
        const auto digits = imported->find("digits");
        const auto period = imported->find("period");
        // The code settings come back only when both digits and period are JSON integers; a
        // missing algorithm reads as empty text.
        if (digits != imported->end() && digits->is_number_integer() && period != imported->end() &&
            period->is_number_integer())
            kept.imported = TotpCodeSettings{keptText(*imported, "algorithm"), digits->get<int>(), period->get<int>()};
    }
    return kept;
}

} // namespace

void TotpEditorKept::keep(TotpEditorKept kept)
{
    waiting() = std::move(kept);
}

std::optional<TotpEditorKept> TotpEditorKept::take()
{
    // The slot is left empty, so a second take() answers none.
    return std::exchange(waiting(), std::nullopt);
}

bool TotpEditorKept::isWaiting()
{
    return waiting().has_value();
}

void TotpEditorKept::keepForNextRun()
{
    // The slot is emptied before the store is written, so a failed write loses the sheet rather
    // than leaving it waiting.
    const std::optional<TotpEditorKept> kept = take();
    if (!kept)
        return;
    try {
        Platform::keyValueStore().setString(kStorageKey, QString::fromStdString(storedForm(*kept).dump()));
        qCInfo(lcLock).noquote() << QStringLiteral(
            "An authenticator sheet that was not saved waits for the next unlock, its secret sealed");
    } catch (const std::exception& error) {
        qCWarning(lcLock).noquote() << QStringLiteral("An authenticator sheet that was not saved could not be kept: ") +
                                           QString::fromUtf8(error.what());
    }
}

void TotpEditorKept::bringBackFromLastRun()
{
    // A sheet of this run wins, and the store entry is left as it is.
    if (isWaiting())
        return;
    try {
        KeyValueStore& store = Platform::keyValueStore();
        const std::optional<QString> text = store.string(kStorageKey);
        if (!text)
            return;
        waiting() = keptFrom(*text);
        if (waiting()) {
            // The exact text read is kept so that forget() can tell whether the store still holds
            // this sheet.
            waiting()->storedAs = *text;
            return;
        }
        qCWarning(lcLock).noquote() << QStringLiteral(
            "The authenticator sheet kept by the last run is unreadable; it cannot be brought back");
        // An unreadable entry is removed, so it is not tried again at every unlock.
        store.remove(kStorageKey);
    } catch (const std::exception& error) {
        qCWarning(lcLock).noquote() << QStringLiteral(
                                           "The authenticator sheet kept by the last run could not be read: ") +
                                           QString::fromUtf8(error.what());
    }
}

void TotpEditorKept::forget(const QString& storedAs)
{
    // An empty storedAs marks a sheet of this run, so nothing is looked up or removed.
    if (storedAs.isEmpty())
        return;
    try {
        KeyValueStore& store = Platform::keyValueStore();
        // An absent entry, or a different text written since, compares unequal and stays in the
        // store.
        if (store.string(kStorageKey) == storedAs)
            store.remove(kStorageKey);
    } catch (const std::exception& error) {
        qCWarning(lcLock).noquote() << QStringLiteral(
                                           "The authenticator sheet kept by the last run could not be let go: ") +
                                           QString::fromUtf8(error.what());
    }
}
