#include "KvShortCutManager.h"

#include <QKeySequence>
#include <QStringList>

QString KvShortCutManager::ShortcutToDisplayString(const Shortcut& shortcut, const QString& separator)
{
    const QString text = QKeySequence(shortcut.key | shortcut.modifiers).toString(QKeySequence::PortableText);
    QStringList parts;
    QString part;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A '+' is a separator unless it is the key itself (the part is
        // still empty, as in "Ctrl++" or a lone "+").
        if (c == QLatin1Char('+') && !part.isEmpty()) {
            parts << part;
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.isEmpty())
        parts << part;
    return parts.join(separator);
}
