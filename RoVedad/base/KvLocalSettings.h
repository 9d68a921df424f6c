// Settings stores: Qt settings objects in INI format.
//
// KvSettings works on exactly the given file name; KvLocalSettings on
// "<local data folder>/config/<name>.ini". Callers use the QSettings interface
// directly. A value set through these classes reaches the file at once (the
// file is replaced atomically); pending changes are also written when the
// object is destroyed. A file that cannot be parsed as INI text is moved aside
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

    // Stores the value and writes the file.
    void setValue(const QString& key, const QVariant& value);

    // Checks the INI file; a corrupt one is moved aside. Returns the path
    // given. Exposed for tests.
    static QString SetAsideIfCorrupt(const QString& fileName);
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
