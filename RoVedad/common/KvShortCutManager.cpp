#include "KvShortCutManager.h"

#include <QKeySequence>
#include <QShortcut>
#include <QStringList>
#include <QWidget>

KvShortCutManager* KvShortCutManager::Instance()
{
    static KvShortCutManager manager;
    return &manager;
}

QList<QShortcut*> KvShortCutManager::CreateShortcuts(EditedShortcut action, QWidget* widget,
                                                     Qt::ShortcutContext context)
{
    QList<QShortcut*> shortcuts;
    if (!widget) {
        return shortcuts;
    }
    QList<QKeySequence> keys;
    switch (action) {
    case PlayAndPause: keys << QKeySequence(Qt::Key_Space); break;
    case PreviousFrame: keys << QKeySequence(Qt::Key_Left); break;
    case NextFrame: keys << QKeySequence(Qt::Key_Right); break;
    case FullScreen: keys << QKeySequence(Qt::SHIFT | Qt::Key_QuoteLeft); break;
    case ExitFullScreen: keys << QKeySequence(Qt::Key_Escape); break;
    }
    for (const QKeySequence& key : keys) {
        auto* shortcut = new QShortcut(key, widget);
        shortcut->setContext(context);
        shortcuts << shortcut;
    }
    return shortcuts;
}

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
