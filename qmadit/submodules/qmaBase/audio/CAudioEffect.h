// The engine's handle on one audio effect library engine (one per opened
// audio source): a time stretch, a resampler, a noise suppressor and a gain
// stage, each added once with a JSON description and afterwards updated in
// place so that it keeps its state while its value moves. Used by one thread
// at a time (the thread that fills the audio item's data).
#pragma once

#include <cjson/cJSON.h>

#include "base/CBaseObject.h"

struct ae_engine;

// Sample format of the stream: the library's codes, 0 signed 16-bit,
// 1 float, any other value signed 32-bit; interleaved.
struct CAudioFormatInfo {
    int nSampleRate = 44100;
    char nChannels = 2;
    int nSampleFormat = 1;
};

// The wrapper's whole filter state.
struct CAudioEffectConfig {
    bool bClearFirst = false;  // remove every filter before applying the rest
    bool bSpeedOn = false;
    double dSpeedRatio = 1.0;
    int nFFTSize = 512;
    bool bResampleOn = false;
    double dResampleRate = 1.0;
    bool bAlign = false;
    bool bDenoiseOn = false;
    int nDenoiseMode = 0;
    bool bReserved = false;
    bool bGainOn = false;
    float fGainDB = 0.0f;
};

class CAudioEffect : public CBaseObject {
public:
    explicit CAudioEffect(const CAudioFormatInfo& format);
    ~CAudioEffect() override;

    // Creates the library engine (input format = output format) and the JSON
    // description. False when either fails.
    bool Init();

    // Adds, updates or removes one filter (see the .cpp for the rules).
    bool SetSpeedFilter(bool bOn, double dRatio, int nFFTSize);
    bool SetResampleFilter(bool bOn, double dRate, bool bAlign);
    bool SetNoiseCancelingFilter(bool bOn, int nMode);
    bool SetVolumeGainFilter(bool bOn, float fGainDB);

    // Removes every filter; the state returns to its defaults on success.
    bool ResetFilter();
    bool SetFilter(const CAudioEffectConfig& config);
    CAudioEffectConfig GetFilter() const { return m_config; }

    // Byte counts in the wrapper's sample format. -1 when not initialised or
    // the pointer is null; otherwise the library's result.
    int Send(void* pSamples, int nBytes);
    int Receive(void* pBuffer, int nBytes);
    int GetAvailableSize();
    // Makes the library release what its filters hold. Without drain: the
    // bytes now available. With drain: those bytes are thrown away; 0, or -1
    // when they could not be received.
    int Flush(bool bDrain);

private:
    bool AddFilter(const char* pName, const char* pId, cJSON* pParams);
    bool RemoveFilter(const char* pId, bool* pPresent);
    void SendValue(const char* pId, int nKey, const char* pText);
    void ResetState();

    bool m_bInit = false;
    int m_nSampleRate;
    int m_nChannels;
    int m_nSampleFormat;
    CAudioEffectConfig m_config;
    cJSON* m_pJson = nullptr;
    cJSON* m_pFilterEntry = nullptr;
    ae_engine* m_pEngine = nullptr;
    // Which filters are in the engine now.
    bool m_bSpeedIn = false;
    bool m_bResampleIn = false;
    bool m_bDenoiseIn = false;
    bool m_bGainIn = false;
};
