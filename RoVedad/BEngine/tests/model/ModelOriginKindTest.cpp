#include <gtest/gtest.h>

#include "BEngineDefine.h"

TEST(ModelOriginKind, NamesRoundTripThroughBothTables)
{
    EXPECT_EQ(videoSpecificTypeToStringifyString.size(), 4);
    EXPECT_EQ(stringifyStringToVideoSpecificType.size(), 4);
    EXPECT_EQ(audioSpecificTypeToStringifyString.size(), 6);
    EXPECT_EQ(stringifyStringToAudioSpecificType.size(), 6);

    for (auto it = videoSpecificTypeToStringifyString.cbegin(); it != videoSpecificTypeToStringifyString.cend(); ++it)
        EXPECT_EQ(stringifyStringToVideoSpecificType.value(it.value()), it.key()) << it.value().toStdString();
    for (auto it = audioSpecificTypeToStringifyString.cbegin(); it != audioSpecificTypeToStringifyString.cend(); ++it)
        EXPECT_EQ(stringifyStringToAudioSpecificType.value(it.value()), it.key()) << it.value().toStdString();

    AudioSpecificType a = audioSpecificTypeUnknow;
    ASSERT_TRUE(AudioSpecificTypeFromName("audioSpecificTypeLibraryBgm", a));
    EXPECT_EQ(a, 2);
    ASSERT_TRUE(AudioSpecificTypeFromName("audioSpecificTypeLibrarySoundEffect", a));
    EXPECT_EQ(a, 3);
    EXPECT_EQ(AudioSpecificTypeName(audioSpecificTypeAudioSeparation), "audioSpecificTypeAudioSeparation");
    EXPECT_EQ(VideoSpecificTypeName(videoSpecificTypeUnknow), "videoSpecificTypeUnknow");
}

TEST(ModelOriginKind, UnknownNamesLeaveTheKindAsItWas)
{
    const char* unknown[] = {"videoSpecificTypeUnknown", "videoSpecificTypelocal", "VIDEOSPECIFICTYPERECORD",
                             " videoSpecificTypeLocal", ""};
    for (const char* name : unknown) {
        VideoSpecificType v = videoSpecificTypeUnknow;
        EXPECT_FALSE(VideoSpecificTypeFromName(name, v)) << name;
        EXPECT_EQ(v, videoSpecificTypeUnknow) << name;
        VideoSpecificType kept = videoSpecificTypeRecord;
        VideoSpecificTypeFromName(name, kept);
        EXPECT_EQ(kept, videoSpecificTypeRecord) << name;
    }
    AudioSpecificType a = audioSpecificTypeLocal;
    EXPECT_FALSE(AudioSpecificTypeFromName("audioSpecificTypeLibrarybgm", a));
    EXPECT_EQ(a, audioSpecificTypeLocal);
}

TEST(ModelOriginKind, ClipMimeDataAnswersToBothClassNames)
{
    ClipMimeData data;
    EXPECT_TRUE(data.inherits("ClipMimeData"));
    EXPECT_TRUE(data.inherits("BMimeData"));
    EXPECT_NE(qobject_cast<BMimeData*>(&data), nullptr);
    EXPECT_EQ(ClipMimeData::data_type, "ClipMimeData");
}
