/*
 * Registers system-wide hotkeys on X11 as passive key grabs, one for each root window, each
 * keycode that produces the key and each combination of the server's lock modifiers. The
 * constructor finds the X connection and works out the lock mask once; registerHotkey needs that
 * connection and throws without it. Presses then arrive through the native event filter, which
 * drops lock bits, matches keycode and modifiers against the held grabs and emits pressed once the
 * grab's debounce accepts the press. Releases only feed the debounce. Grabs are undone with the
 * same loops, on failure, on unregisterAll and in the destructor.
 */
#include "platform/linux/x11_hotkey.h"

#include "platform/platform_error.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <X11/keysym.h>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

namespace {

using KeySymbols = std::unique_ptr<xcb_key_symbols_t, decltype(&xcb_key_symbols_free)>;

// One root per screen of the display; grabs and ungrabs go to each of them.
std::vector<xcb_window_t> rootWindows(xcb_connection_t* connection)
{
    std::vector<xcb_window_t> roots;
    for (auto screen = xcb_setup_roots_iterator(xcb_get_setup(connection)); screen.rem > 0; xcb_screen_next(&screen))
        roots.push_back(screen.data->root);
    return roots;
}

// Several keycodes may produce the same keysym; the library's list ends at XCB_NO_SYMBOL, may be
// null when none do, and is freed with std::free.
std::vector<xcb_keycode_t> keycodesOf(xcb_key_symbols_t* symbols, xcb_keysym_t keysym)
{
    std::vector<xcb_keycode_t> keycodes;
    const std::unique_ptr<xcb_keycode_t, decltype(&std::free)> found(xcb_key_symbols_get_keycode(symbols, keysym),
                                                                     &std::free);
    for (const xcb_keycode_t* code = found.get(); code && *code != XCB_NO_SYMBOL; ++code)
        keycodes.push_back(*code);
    return keycodes;
}

// The modifier bits to which the server maps any of `keysyms`' keys (NumLock is usually Mod2,
// ScrollLock often unmapped).
std::uint16_t modifierMaskOf(xcb_connection_t* connection, xcb_key_symbols_t* symbols,
                             std::initializer_list<xcb_keysym_t> keysyms)
{
    // The keycodes of all requested keysyms, gathered into one list before the server's modifier
    // map is read.
    std::vector<xcb_keycode_t> wanted;
    for (const xcb_keysym_t keysym : keysyms) {
        const std::vector<xcb_keycode_t> codes = keycodesOf(symbols, keysym);
        wanted.insert(wanted.end(), codes.begin(), codes.end());
    }
    const std::unique_ptr<xcb_get_modifier_mapping_reply_t, decltype(&std::free)> mapping(
        xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr), &std::free);
    // A failed request or no keycode at all yields no lock bits.
    if (!mapping || wanted.empty())
        return 0;
    // The map has eight rows (Shift, Lock, Control, Mod1 to Mod5) of keycodes_per_modifier slots
    // each, zero marking an empty slot; a row's index is its bit, so NumLock's keycode in row 4
    // (Mod2) adds 1 << 4 = 0x10.
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(mapping.get());
    const int perModifier = mapping->keycodes_per_modifier;
    std::uint16_t mask = 0;
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int index = 0; index < perModifier; ++index) {
            const xcb_keycode_t code = codes[modifier * perModifier + index];
            if (code != 0 && std::find(wanted.begin(), wanted.end(), code) != wanted.end())
                mask |= static_cast<std::uint16_t>(1U << modifier);
        }
    }
    return mask;
}

// Only letters and digits map. Qt::Key_A to Key_Z are mapped to the lowercase keysyms, so Key_C
// gives XK_a + 2, that is XK_c. Anything else gives XCB_NO_SYMBOL, which registerHotkey refuses.
xcb_keysym_t keysymOf(Qt::Key key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return XK_a + static_cast<xcb_keysym_t>(key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return XK_0 + static_cast<xcb_keysym_t>(key - Qt::Key_0);
    return XCB_NO_SYMBOL;
}

// Fixed bits, not looked up in the server's modifier map as the lock mask is.
std::uint16_t x11Modifiers(Qt::KeyboardModifiers modifiers)
{
    std::uint16_t mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & Qt::AltModifier)
        mask |= XCB_MOD_MASK_1;
    // Qt calls the Super key Meta on X11.
    if (modifiers & Qt::MetaModifier)
        mask |= XCB_MOD_MASK_4;
    return mask;
}

// Every combination of the bits of `mask`, none included.
std::vector<std::uint16_t> subsetsOf(std::uint16_t mask)
{
    std::vector<std::uint16_t> subsets;
    std::uint16_t subset = 0;
    do {
        subsets.push_back(subset);
        // Steps through the subsets of mask in increasing order and wraps to 0 after mask itself.
        // For mask 0x12 (Lock 0x02, Mod2 0x10): 0, then (0 - 0x12) & 0x12 = 0x02, then 0x10, then
        // 0x12, then 0 ends the loop, giving four entries. A mask of 0 gives only 0.
        subset = static_cast<std::uint16_t>((subset - mask) & mask);
    } while (subset != 0);
    return subsets;
}

} // namespace

// Without a QGuiApplication on the xcb platform, m_connection stays null, no filter is installed
// and every registration throws.
X11Hotkey::X11Hotkey(HotkeyDebounce::MonotonicTime now, QObject* parent) : Hotkey(parent), m_now(std::move(now))
{
    if (const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
        m_connection = x11->connection();
    if (!m_connection)
        return;
    const KeySymbols symbols(xcb_key_symbols_alloc(m_connection), &xcb_key_symbols_free);
    // CapsLock is always the core Lock bit; NumLock and ScrollLock are wherever this server maps
    // them.
    m_lockMask = static_cast<std::uint16_t>(XCB_MOD_MASK_LOCK |
                                            modifierMaskOf(m_connection, symbols.get(), {XK_Num_Lock, XK_Scroll_Lock}));
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11Hotkey::~X11Hotkey()
{
    // Releases every grab this object still holds.
    unregisterAll();
}

void X11Hotkey::registerHotkey(const QKeySequence& keys)
{
    if (!m_connection)
        throw PlatformError("The global hotkey is not available: this session has no X11 display");
    // Only the first chord of a multi-chord sequence is used.
    const QKeyCombination combination = keys[0];
    const xcb_keysym_t keysym = keysymOf(combination.key());
    if (keysym == XCB_NO_SYMBOL)
        throw PlatformError(
            QStringLiteral("The global hotkey %1 has no supported key").arg(keys.toString()).toStdString());

    const KeySymbols symbols(xcb_key_symbols_alloc(m_connection), &xcb_key_symbols_free);
    // The key becomes every keycode that produces its keysym, with the modifiers as fixed X bits.
    Grab grab{keys, keycodesOf(symbols.get(), keysym), x11Modifiers(combination.keyboardModifiers()),
              HotkeyDebounce(m_now)};

    // All checked grabs are sent before any is checked, so the checks wait on one batch, not one
    // round trip per grab. One screen, one keycode and two lock bits make 4 grabs.
    std::vector<xcb_void_cookie_t> requests;
    for (const xcb_window_t root : rootWindows(m_connection)) {
        for (const xcb_keycode_t keycode : grab.keycodes) {
            for (const std::uint16_t locks : subsetsOf(m_lockMask))
                requests.push_back(xcb_grab_key_checked(m_connection, 0, root, grab.modifiers | locks, keycode,
                                                        XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        }
    }
    bool taken = false;
    for (const xcb_void_cookie_t request : requests) {
        // An error on any one grab, typically another client already holding that combination,
        // marks the whole hotkey as taken.
        if (xcb_generic_error_t* error = xcb_request_check(m_connection, request)) {
            taken = true;
            std::free(error);
        }
    }
    // Grabs that did succeed are released too, so a refused hotkey leaves nothing held. With no
    // keycodes, no request was sent and the message says so.
    if (grab.keycodes.empty() || taken) {
        ungrab(grab);
        throw PlatformError(QStringLiteral("The global hotkey %1 is not available: %2")
                                .arg(keys.toString(), taken ? QStringLiteral("another application holds it")
                                                            : QStringLiteral("no key of this keyboard makes it"))
                                .toStdString());
    }
    m_grabs.push_back(std::move(grab));
}

void X11Hotkey::unregisterAll()
{
    for (const Grab& grab : m_grabs)
        ungrab(grab);
    m_grabs.clear();
}

// Mirrors registerHotkey's loops exactly. Ungrabs expect no reply, so the flush is what sends
// them.
void X11Hotkey::ungrab(const Grab& grab)
{
    for (const xcb_window_t root : rootWindows(m_connection)) {
        for (const xcb_keycode_t keycode : grab.keycodes) {
            for (const std::uint16_t locks : subsetsOf(m_lockMask))
                xcb_ungrab_key(m_connection, keycode, root, grab.modifiers | locks);
        }
    }
    xcb_flush(m_connection);
}

bool X11Hotkey::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    // Qt's xcb platform hands raw events over under this type name; other types pass through
    // untouched.
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event sent by another client, so it is masked off and such events are
    // matched like real ones.
    const std::uint8_t type = event->response_type & 0x7f;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    // Press and release events share their layout.
    const auto* key = static_cast<const xcb_key_press_event_t*>(message);
    // Lock bits are dropped so CapsLock or NumLock being on does not stop a match.
    const std::uint16_t modifiers = key->state & static_cast<std::uint16_t>(~m_lockMask);
    for (Grab& grab : m_grabs) {
        if (std::find(grab.keycodes.begin(), grab.keycodes.end(), key->detail) == grab.keycodes.end())
            continue;
        // Releases are checked before modifiers, since a modifier may already be up.
        if (type == XCB_KEY_RELEASE) {
            // The release may come after a modifier was let go; the key being up is what counts.
            grab.debounce.keyUp(key->time);
            continue;
        }
        // The mask keeps only the eight key modifier bits and drops the pointer-button bits above
        // them.
        if ((modifiers & 0xff) != grab.modifiers)
            continue;
        // Emits only when the grab's debounce accepts this press time.
        if (grab.debounce.keyDown(key->time))
            emit pressed(grab.keys);
        // One press fires at most one grab, the first whose keycode and modifiers both match.
        break;
    }
    // Qt still sees the press, though no window of ours receives it: it takes the press's time as
    // the user's last action, so the window manager lets the quick search take the focus instead
    // of refusing it as a window that pushes itself forward.
    return false;
}
