#pragma once

#include <QString>

// The XDG autostart entry that starts the program when the user logs in: the app's desktop entry
// with this executable in its Exec line. Failures throw
// PlatformError, so a caller never reports a state the desktop does not have.
class AutostartEntry
{
public:
    AutostartEntry(const QString& filePath, const QString& executablePath);
    // The current user's entry ($XDG_CONFIG_HOME/autostart/quillbox.desktop) for this executable.
    static AutostartEntry forCurrentUser();

    const QString& filePath() const { return m_filePath; }

    // True when the entry exists and the desktop has not been told to skip it.
    bool isEnabled() const;
    // Writes the entry (atomically) or removes it.
    void setEnabled(bool enabled);

    // The Exec value that starts `program` without arguments, quoted and escaped as desktop
    // entries require.
    static QString execValue(const QString& program);

private:
    QByteArray contents() const;

    QString m_filePath;
    QString m_executablePath;
};
