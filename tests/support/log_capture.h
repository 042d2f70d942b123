#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Collects every message logged while it lives, in place of printing it.
class LogCapture
{
public:
    LogCapture() : m_previous(qInstallMessageHandler(&LogCapture::handle)) {}
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_lines.clear();
        s_categories.clear();
        s_files.clear();
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const QStringList& lines() const { return s_lines; }
    // Each line as "category: text".
    QStringList categorizedLines() const { return categorized(false); }
    // The lines the app's own code logged, as above: its debug build names the source file of
    // every line, the system's Qt (a release build) none of its own.
    QStringList categorizedOwnLines() const { return categorized(true); }

private:
    static QStringList categorized(bool ownOnly)
    {
        QStringList result;
        for (qsizetype i = 0; i < s_lines.size(); ++i) {
            if (!ownOnly || !s_files.at(i).isEmpty())
                result << s_categories.at(i) + QStringLiteral(": ") + s_lines.at(i);
        }
        return result;
    }

    static void handle(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        s_lines.append(message);
        s_categories.append(QString::fromUtf8(context.category));
        s_files.append(QString::fromUtf8(context.file));
    }

    static inline QStringList s_lines;
    static inline QStringList s_categories;
    static inline QStringList s_files;
    QtMessageHandler m_previous = nullptr;
};
