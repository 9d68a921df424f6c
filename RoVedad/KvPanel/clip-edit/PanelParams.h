#pragma once
// The media parameters the property panels read and write, by the names of
// the engine's parameter table.

#include "QmParams.h"

namespace pp {
using MP = qma::MediaParam;
constexpr int id(MP p) { return qma::ParamId(p); }

constexpr int VideoWidth = id(MP::VideoWidth);
constexpr int VideoHeight = id(MP::VideoHeight);
constexpr int VideoSound = id(MP::VideoSound);
constexpr int Corners = id(MP::Corners);
constexpr int Position = id(MP::Position);
constexpr int Scale = id(MP::Scale);
constexpr int CropOffset = id(MP::CropOffset);
constexpr int Crop = id(MP::Crop);
constexpr int Rotation = id(MP::Rotation);
constexpr int FlipX = id(MP::FlipX);
constexpr int FlipY = id(MP::FlipY);
constexpr int Opacity = id(MP::Opacity);
constexpr int ColorTemp = id(MP::ColorTemp);
constexpr int ColorVignette = id(MP::ColorVignette);
constexpr int MaskType = id(MP::MaskType);
constexpr int MaskFeather = id(MP::MaskFeather);
constexpr int MaskReverse = id(MP::MaskReverse);
constexpr int MaskRound = id(MP::MaskRound);
constexpr int Volume = id(MP::Volume);
constexpr int FadeIn = id(MP::FadeIn);
constexpr int FadeOut = id(MP::FadeOut);
constexpr int Mute = id(MP::Mute);
constexpr int PitchShift = id(MP::PitchShift);
constexpr int NoiseLevel = id(MP::NoiseLevel);
constexpr int FilterIntensity = id(MP::FilterIntensity);
constexpr int EffectIntensity = id(MP::EffectIntensity);
constexpr int ChromaOn = id(MP::ChromaOn);
constexpr int ChromaColor = id(MP::ChromaColor);
constexpr int ChromaTolerance = id(MP::ChromaTolerance);
constexpr int ChromaSoftness = id(MP::ChromaSoftness);
constexpr int ChromaRadius = id(MP::ChromaRadius);
constexpr int TrimIn = id(MP::MediaPos);
constexpr int TrimOut = id(MP::MediaEnd);
constexpr int VideoTime = id(MP::VideoTime);
// The selector that routes position, scale and rotation to the mask.
constexpr int kMaskSelector = 100;
}  // namespace pp
