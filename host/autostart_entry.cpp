/*
 * Manages the XDG autostart file that starts the program at login. forCurrentUser builds the path
 * under the user's config folder. isEnabled scans the file's [Desktop Entry] group for the keys
 * that switch it off. setEnabled either removes the file or writes contents() through a QSaveFile.
 * contents() copies the bundled desktop entry, swaps in an Exec line built by execValue and adds
 * an autostart key. Every failure throws PlatformError through throwError.
 */
#include "autostart_entry.h"

#include "platform/platform_error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <algorithm>

namespace {

// An argument holding any of these must be quoted in an Exec value.
const QString kReservedCharacters = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
// Inside quotes these must be preceded by a backslash.
const QString kQuotedEscapes = QStringLiteral("\"`$\\");

// The key-file escapes of a string value; the desktop reads them before it reads the quoting.
QString escapeStringValue(const QString& value)
{
    // Backslash is doubled so that the desktop's unescaping restores the quoting's own
    // backslashes, e.g. a\b is written as a\\b.
    QString escaped;
    for (const QChar character : value) {
        switch (character.unicode()) {
        case '\\':
            escaped += QStringLiteral("\\\\");
            break;
        case '\n':
            escaped += QStringLiteral("\\n");
            break;
        case '\t':
            escaped += QStringLiteral("\\t");
            break;
        case '\r':
            escaped += QStringLiteral("\\r");
            break;
        default:
            escaped += character;
        }
    }
    return escaped;
}

// E.g. path, "written" and a reason give "The autostart entry <path> could not be written:
// <reason>".
[[noreturn]] void throwError(const QString& path, const QString& action, const QString& reason)
{
    throw PlatformError(
        QStringLiteral("The autostart entry %1 could not be %2: %3").arg(path, action, reason).toStdString());
}

} // namespace

AutostartEntry::AutostartEntry(const QString& filePath, const QString& executablePath)
    : m_filePath(filePath), m_executablePath(executablePath)
{
}

AutostartEntry AutostartEntry::forCurrentUser()
{
    const QString configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return AutostartEntry(QDir(configHome).filePath(QStringLiteral("autostart/quillbox.desktop")),
                          QCoreApplication::applicationFilePath());
}

bool AutostartEntry::isEnabled() const
{
    // A missing file reads as off without an error; only a file that exists but cannot be opened
    // throws.
    QFile file(m_filePath);
    if (!file.exists())
        return false;
    if (!file.open(QIODevice::ReadOnly))
        throwError(m_filePath, QStringLiteral("read"), file.errorString());

    bool inMainGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // Any [group] line switches groups, so keys in action groups never count.
        if (line.startsWith(QLatin1Char('['))) {
            inMainGroup = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Lines without '=' and keys outside [Desktop Entry] are skipped.
        if (!inMainGroup || equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        // Desktops switch an entry off without deleting it through either of these keys.
        if ((key == QStringLiteral("Hidden") && value == QStringLiteral("true")) ||
            (key == QStringLiteral("X-GNOME-Autostart-enabled") && value == QStringLiteral("false")))
            return false;
    }
    // A file with neither switch-off key counts as enabled.
    return true;
}

void AutostartEntry::setEnabled(bool enabled)
{
    // Removing is the only way to switch off, and an absent file is not an error.
    if (!enabled) {
        QFile file(m_filePath);
        if (file.exists() && !file.remove())
            throwError(m_filePath, QStringLiteral("removed"), file.errorString());
        return;
    }

    const QString directory = QFileInfo(m_filePath).absolutePath();
    if (!QDir().mkpath(directory))
        throwError(m_filePath, QStringLiteral("written"), QStringLiteral("its folder cannot be created"));
    // QSaveFile writes to a temporary file; if the write comes up short, commit is skipped and the
    // old entry stays as it was.
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly))
        throwError(m_filePath, QStringLiteral("written"), file.errorString());
    const QByteArray bytes = contents();
    if (file.write(bytes) != bytes.size() || !file.commit())
        throwError(m_filePath, QStringLiteral("written"), file.errorString());
}

QString AutostartEntry::execValue(const QString& program)
{
    QString argument = program;
    // E.g. /home/u/a b$/q has a space, so it is quoted with $ escaped as "/home/u/a b\$/q";
    // escapeStringValue then doubles that backslash.
    const bool needsQuotes = std::any_of(program.cbegin(), program.cend(),
                                         [](QChar character) { return kReservedCharacters.contains(character); });
    if (needsQuotes) {
        argument = QStringLiteral("\"");
        for (const QChar character : program) {
            if (kQuotedEscapes.contains(character))
                argument += QLatin1Char('\\');
            argument += character;
        }
        argument += QLatin1Char('"');
    }
    // A lone % would start a field code.
    argument.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return escapeStringValue(argument);
}

QByteArray AutostartEntry::contents() const
{
    // The app's own desktop entry, so that the session shows the same name and icon, started by
    // this executable rather than by whatever the search path finds.
    QFile desktopEntry(QStringLiteral(":/bundle/com.quillbox.app.desktop"));
    if (!desktopEntry.open(QIODevice::ReadOnly))
        throwError(m_filePath, QStringLiteral("written"), desktopEntry.errorString());
    QByteArray text;
    while (!desktopEntry.atEnd()) {
        const QByteArray line = desktopEntry.readLine();
        // Every line starting with Exec= is rewritten, including those in action groups, and each
        // keeps a newline.
        text += line.startsWith("Exec=") ? "Exec=" + execValue(m_executablePath).toUtf8() + '\n' : line;
    }
    // Appended last, after the bundled entry's lines.
    return text + "X-GNOME-Autostart-enabled=true\n";
}
