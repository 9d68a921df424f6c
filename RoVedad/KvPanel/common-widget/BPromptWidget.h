// The first-time hint card: a small card with a title and a description,
// floating 12 pixels above the control it explains, gone at the next click
// or key press elsewhere in that control's window (wheel turns there are
// swallowed while it is up). Whether a hint was shown is kept per hint id,
// per signed-in user and per product version in the settings store
// "prompt_widget_register", so each hint shows once per user and version.
//
// Callers ask IsFirstOpen(id) and only then create the card (which records
// the hint as shown and deletes itself), then RegisterWidget(card).
#pragma once

#include <QString>
#include <QWidget>

class HotZoneWhiteList;

class BPromptWidget : public QWidget {
    Q_OBJECT
public:
    BPromptWidget(QWidget* anchor, const QString& id, const QString& title, const QString& description,
                  QWidget* parent);

    static bool IsFirstOpen(const QString& id);
    // Presses and keys inside the widget do not close the card.
    void RegisterWidget(QWidget* widget);

    static QString ReadIniFile(const QString& group, const QString& key);
    static void WriteIniFile(const QString& key, const QString& value);

private:
    static QString Group();

    QString m_title;
    QString m_description;
    HotZoneWhiteList* m_watcher = nullptr;
};
