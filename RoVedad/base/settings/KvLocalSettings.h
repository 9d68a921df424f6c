// Settings stores: Qt settings objects in INI format.
//
// KvSettings works on exactly the given file name; KvLocalSettings on
// "<local data folder>/config/<name>.ini". Callers use the QSettings interface
// directly. A value set through these classes reaches the file within the
// same event-loop turn (the file is replaced atomically); pending changes are
// also written when the object is destroyed. A file that cannot be parsed as INI text is moved aside
// ("<file>.corrupt-<time>") with a log line and the store starts empty, so
// every key reads as its default.
#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>

class KvSettings : public QSettings {
    Q_OBJECT
public:
    explicit KvSettings(const QString& fileName, QObject* parent = nullptr);
    ~KvSettings() override;

    // Stores the value; the file is written at the end of the current
    // event-loop turn (values set together are written once), at once on a
    // thread without an event loop, and in any case when the object goes.
    void setValue(const QString& key, const QVariant& value);
    // Writes pending changes now.
    void writeNow();

    // Checks the INI file; a corrupt one is moved aside. Returns the path
    // given. Exposed for tests.
    static QString SetAsideIfCorrupt(const QString& fileName);

private:
    bool m_syncPending = false;
};

class KvLocalSettings : public KvSettings {
    Q_OBJECT
public:
    explicit KvLocalSettings(const QString& name, QObject* parent = nullptr);

    // Whether the store's INI file exists on disk.
    bool IsConfigExit() const;

    // The INI file of a store name. A name that is not a plain file name
    // (separators, "..") is reduced to its last component.
    static QString FilePathOf(const QString& name);
};
