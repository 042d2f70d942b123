#include "platform/linux/qt_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <cstring>

namespace {

// The clipboard's copy of a secret. The toolkit deletes it when the clipboard gets new content
// (the wipe's, or another program's); its characters are zeroed then, in the one buffer that the
// clipboard and every reader of text() share, rather than left in freed memory.
class SecretMimeData : public QMimeData
{
public:
    explicit SecretMimeData(const QString& text) : m_text(text.constData(), text.size())
    {
        setText(m_text);
        // KDE's and GNOME's clipboard managers honour this hint and keep the copy out of their history.
        setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
    }

    ~SecretMimeData() override
    {
        explicit_bzero(const_cast<QChar*>(m_text.constData()), static_cast<std::size_t>(m_text.size()) * sizeof(QChar));
    }

private:
    // A copy of its own, so that no string of the caller's is zeroed under it.
    const QString m_text;
};

} // namespace

QString QtClipboard::text() const
{
    return QGuiApplication::clipboard()->text();
}

void QtClipboard::setText(const QString& text, bool secret)
{
    if (secret) {
        QGuiApplication::clipboard()->setMimeData(new SecretMimeData(text));
        return;
    }
    auto mime = std::make_unique<QMimeData>();
    mime->setText(text);
    QGuiApplication::clipboard()->setMimeData(mime.release());
}
