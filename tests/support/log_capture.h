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
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const QStringList& lines() const { return s_lines; }
    // Each line as "category: text".
    QStringList categorizedLines() const
    {
        QStringList result;
        for (qsizetype i = 0; i < s_lines.size(); ++i)
            result << s_categories.at(i) + QStringLiteral(": ") + s_lines.at(i);
        return result;
    }

private:
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        s_lines.append(message);
        s_categories.append(QString::fromUtf8(context.category));
    }

    static inline QStringList s_lines;
    static inline QStringList s_categories;
    QtMessageHandler m_previous = nullptr;
};
