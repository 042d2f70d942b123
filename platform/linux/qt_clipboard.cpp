#include "platform/linux/qt_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

QString QtClipboard::text() const
{
    return QGuiApplication::clipboard()->text();
}

void QtClipboard::setText(const QString& text, bool secret)
{
    auto mime = std::make_unique<QMimeData>();
    mime->setText(text);
    // KDE's and GNOME's clipboard managers honour this hint and keep the copy out of their history.
    if (secret)
        mime->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
    QGuiApplication::clipboard()->setMimeData(mime.release());
}
