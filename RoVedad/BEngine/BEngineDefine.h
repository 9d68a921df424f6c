#pragma once
// Shared definitions of the project model: the origin kinds of a clip's video
// and audio with their stored names, and the class-level MIME data types.

#include <QHash>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>

#include "KvRecords.h"

// qHash for the origin kinds, so they can key the name tables.
inline uint qHash(VideoSpecificType kind, uint seed = 0) noexcept { return ::qHash(int(kind), seed); }
inline uint qHash(AudioSpecificType kind, uint seed = 0) noexcept { return ::qHash(int(kind), seed); }

// Name tables, filled once at start-up and constant afterwards. The names are
// stored in drafts and old XML projects exactly as written here ("Unknow"
// without a final n is the stored spelling).
inline const QHash<VideoSpecificType, QString> videoSpecificTypeToStringifyString = {
    {videoSpecificTypeUnknow, QStringLiteral("videoSpecificTypeUnknow")},
    {videoSpecificTypeLocal, QStringLiteral("videoSpecificTypeLocal")},
    {videoSpecificTypeLibrary, QStringLiteral("videoSpecificTypeLibrary")},
    {videoSpecificTypeRecord, QStringLiteral("videoSpecificTypeRecord")},
};
inline const QHash<QString, VideoSpecificType> stringifyStringToVideoSpecificType = {
    {QStringLiteral("videoSpecificTypeUnknow"), videoSpecificTypeUnknow},
    {QStringLiteral("videoSpecificTypeLocal"), videoSpecificTypeLocal},
    {QStringLiteral("videoSpecificTypeLibrary"), videoSpecificTypeLibrary},
    {QStringLiteral("videoSpecificTypeRecord"), videoSpecificTypeRecord},
};
inline const QHash<AudioSpecificType, QString> audioSpecificTypeToStringifyString = {
    {audioSpecificTypeUnknow, QStringLiteral("audioSpecificTypeUnknow")},
    {audioSpecificTypeLocal, QStringLiteral("audioSpecificTypeLocal")},
    {audioSpecificTypeLibraryBgm, QStringLiteral("audioSpecificTypeLibraryBgm")},
    {audioSpecificTypeLibrarySoundEffect, QStringLiteral("audioSpecificTypeLibrarySoundEffect")},
    {audioSpecificTypeRecord, QStringLiteral("audioSpecificTypeRecord")},
    {audioSpecificTypeAudioSeparation, QStringLiteral("audioSpecificTypeAudioSeparation")},
};
inline const QHash<QString, AudioSpecificType> stringifyStringToAudioSpecificType = {
    {QStringLiteral("audioSpecificTypeUnknow"), audioSpecificTypeUnknow},
    {QStringLiteral("audioSpecificTypeLocal"), audioSpecificTypeLocal},
    {QStringLiteral("audioSpecificTypeLibraryBgm"), audioSpecificTypeLibraryBgm},
    {QStringLiteral("audioSpecificTypeLibrarySoundEffect"), audioSpecificTypeLibrarySoundEffect},
    {QStringLiteral("audioSpecificTypeRecord"), audioSpecificTypeRecord},
    {QStringLiteral("audioSpecificTypeAudioSeparation"), audioSpecificTypeAudioSeparation},
};

// Stored name of a kind; empty for a value outside the table.
inline QString VideoSpecificTypeName(VideoSpecificType kind) { return videoSpecificTypeToStringifyString.value(kind); }
inline QString AudioSpecificTypeName(AudioSpecificType kind) { return audioSpecificTypeToStringifyString.value(kind); }

// Reads a stored name into kind. The match is exact (case-sensitive, whole
// text); an unknown or empty name leaves kind as it was and answers false.
inline bool VideoSpecificTypeFromName(const QString& name, VideoSpecificType& kind)
{
    auto it = stringifyStringToVideoSpecificType.constFind(name);
    if (it == stringifyStringToVideoSpecificType.constEnd())
        return false;
    kind = it.value();
    return true;
}
inline bool AudioSpecificTypeFromName(const QString& name, AudioSpecificType& kind)
{
    auto it = stringifyStringToAudioSpecificType.constFind(name);
    if (it == stringifyStringToAudioSpecificType.constEnd())
        return false;
    kind = it.value();
    return true;
}

// Class-level MIME data types. Clip drags use Qt's own QMimeData objects;
// these carry no data of their own.
class BMimeData : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
};

class ClipMimeData : public BMimeData {
    Q_OBJECT
public:
    using BMimeData::BMimeData;

    // "ClipMimeData".
    static const QString data_type;

    QMap<qint64, QPair<qint64, qint64>> m_items;
};
