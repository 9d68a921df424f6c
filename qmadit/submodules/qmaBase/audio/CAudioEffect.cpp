#include "audio/CAudioEffect.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "audio_effect.h"

namespace {
const char* const kSpeedName = "tempoHD";
const char* const kSpeedId = "configurable_tempoHD";
const char* const kResampleName = "resample";
const char* const kResampleId = "configurable_resample";
const char* const kDenoiseName = "denoise";
const char* const kDenoiseId = "configurable_denoise";
const char* const kGainName = "gaincontroller";
const char* const kGainId = "configurable_gaincontroller";
const double kValueStep = 1e-6;

// Values travel as text: fixed notation with six decimals.
std::string FixedText(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof(buf), "%f", v);
    return buf;
}
}  // namespace

CAudioEffect::CAudioEffect(const CAudioFormatInfo& format)
    : m_nSampleRate(format.nSampleRate), m_nChannels(format.nChannels), m_nSampleFormat(format.nSampleFormat)
{
    SetObjectName("CAudioEffect");
    ResetState();
}

CAudioEffect::~CAudioEffect()
{
    if (m_pEngine)
        engine_delete(&m_pEngine);
    if (m_pJson)
        cJSON_Delete(m_pJson);
}

void CAudioEffect::ResetState()
{
    m_config = CAudioEffectConfig();
    m_bSpeedIn = m_bResampleIn = m_bDenoiseIn = m_bGainIn = false;
}

bool CAudioEffect::Init()
{
    if (m_bInit)
        return true;
    ae_audio_format format;
    format.sample_rate = m_nSampleRate;
    format.channels = uint8_t(m_nChannels);
    format.format = m_nSampleFormat;
    m_pEngine = engine_create(format, format);
    if (!m_pEngine)
        return false;
    m_pJson = cJSON_CreateObject();
    cJSON* filters = m_pJson ? cJSON_CreateArray() : nullptr;
    m_pFilterEntry = filters ? cJSON_CreateObject() : nullptr;
    if (!m_pFilterEntry) {
        if (filters)
            cJSON_Delete(filters);
        if (m_pJson)
            cJSON_Delete(m_pJson);
        m_pJson = nullptr;
        engine_delete(&m_pEngine);
        return false;
    }
    cJSON_AddStringToObject(m_pJson, "version", "0.0.0");
    cJSON_AddBoolToObject(m_pJson, "configurable", 1);
    cJSON_AddStringToObject(m_pJson, "configurable_type", "");
    cJSON_AddStringToObject(m_pJson, "id", "");
    cJSON_AddStringToObject(m_pFilterEntry, "effect", "");
    cJSON_AddItemToArray(filters, m_pFilterEntry);
    cJSON_AddItemToObject(m_pJson, "filters", filters);
    m_bInit = true;
    return true;
}

// Fills the description for one filter, hands its text to the library and
// takes the parameters out again. Takes ownership of pParams.
bool CAudioEffect::AddFilter(const char* pName, const char* pId, cJSON* pParams)
{
    if (!m_bInit || !pParams) {
        if (pParams)
            cJSON_Delete(pParams);
        return false;
    }
    cJSON_ReplaceItemInObject(m_pJson, "id", cJSON_CreateString(pId));
    cJSON_ReplaceItemInObject(m_pJson, "configurable_type", cJSON_CreateString(pName));
    cJSON_ReplaceItemInObject(m_pFilterEntry, "effect", cJSON_CreateString(pName));
    cJSON_AddItemToObject(m_pFilterEntry, "parameter", pParams);
    char* text = cJSON_Print(m_pJson);
    cJSON_DeleteItemFromObject(m_pFilterEntry, "parameter");
    if (!text)
        return false;
    const char* id = engine_append_audio_effect_with_parameters(m_pEngine, text);
    cJSON_free(text);
    return id != nullptr;
}

bool CAudioEffect::RemoveFilter(const char* pId, bool* pPresent)
{
    if (!*pPresent)
        return true;
    if (engine_remove_audio_effect(m_pEngine, pId) != 0)
        return false;
    *pPresent = false;
    return true;
}

void CAudioEffect::SendValue(const char* pId, int nKey, const char* pText)
{
    engine_set_effect_key_value(m_pEngine, pId, nKey, pText);
}

bool CAudioEffect::SetSpeedFilter(bool bOn, double dRatio, int nFFTSize)
{
    if (!m_bInit)
        return false;
    if (!bOn) {
        if (!RemoveFilter(kSpeedId, &m_bSpeedIn))
            return false;
        m_config.bSpeedOn = false;
        return true;
    }
    if (!m_bSpeedIn) {
        if (nFFTSize % 2 != 0)
            return false;
        cJSON* params = cJSON_CreateObject();
        if (params) {
            cJSON_AddNumberToObject(params, "stretch_ratio", dRatio);
            cJSON_AddNumberToObject(params, "fft_size", nFFTSize);
            cJSON_AddNumberToObject(params, "block_size", nFFTSize * 0.25);
        }
        if (!AddFilter(kSpeedName, kSpeedId, params))
            return false;
        m_bSpeedIn = true;
        m_config.bSpeedOn = true;
        m_config.dSpeedRatio = dRatio;
        m_config.nFFTSize = nFFTSize;
        return true;
    }
    if (std::fabs(dRatio - m_config.dSpeedRatio) >= kValueStep) {
        m_config.dSpeedRatio = dRatio;
        SendValue(kSpeedId, AE_KEY_TEMPOHD_STRETCH_RATIO, FixedText(dRatio).c_str());
    }
    return true;
}

bool CAudioEffect::SetResampleFilter(bool bOn, double dRate, bool bAlign)
{
    if (!m_bInit)
        return false;
    if (!bOn) {
        if (!RemoveFilter(kResampleId, &m_bResampleIn))
            return false;
        m_config.bResampleOn = false;
        return true;
    }
    if (!m_bResampleIn) {
        cJSON* params = cJSON_CreateObject();
        if (params) {
            cJSON_AddNumberToObject(params, "rate", dRate);
            cJSON_AddNumberToObject(params, "align", bAlign ? 1 : 0);
        }
        if (!AddFilter(kResampleName, kResampleId, params))
            return false;
        m_bResampleIn = true;
        m_config.bResampleOn = true;
        m_config.dResampleRate = dRate;
        m_config.bAlign = bAlign;
        return true;
    }
    if (std::fabs(dRate - m_config.dResampleRate) >= kValueStep) {
        m_config.dResampleRate = dRate;
        SendValue(kResampleId, AE_KEY_RESAMPLE_RATE, FixedText(dRate).c_str());
    }
    return true;
}

bool CAudioEffect::SetNoiseCancelingFilter(bool bOn, int nMode)
{
    if (!m_bInit || nMode < 0 || nMode > 3)
        return false;
    if (!bOn) {
        if (!RemoveFilter(kDenoiseId, &m_bDenoiseIn))
            return false;
        m_config.bDenoiseOn = false;
        return true;
    }
    if (!m_bDenoiseIn) {
        if (nMode == 0)
            return true;  // nothing to suppress
        cJSON* params = cJSON_CreateObject();
        if (params)
            cJSON_AddNumberToObject(params, "mode", nMode);
        if (!AddFilter(kDenoiseName, kDenoiseId, params))
            return false;
        m_bDenoiseIn = true;
        m_config.bDenoiseOn = true;
        m_config.nDenoiseMode = nMode;
        return true;
    }
    if (nMode != m_config.nDenoiseMode) {
        m_config.nDenoiseMode = nMode;
        SendValue(kDenoiseId, AE_KEY_DENOISE_MODE, std::to_string(nMode).c_str());
    }
    return true;
}

bool CAudioEffect::SetVolumeGainFilter(bool bOn, float fGainDB)
{
    if (!m_bInit)
        return false;
    if (!bOn) {
        if (!RemoveFilter(kGainId, &m_bGainIn))
            return false;
        m_config.bGainOn = false;
        return true;
    }
    if (!m_bGainIn) {
        cJSON* params = cJSON_CreateObject();
        if (params)
            cJSON_AddNumberToObject(params, "gain_dB", fGainDB);
        if (!AddFilter(kGainName, kGainId, params))
            return false;
        m_bGainIn = true;
        m_config.bGainOn = true;
        m_config.fGainDB = fGainDB;
        return true;
    }
    if (std::fabs(double(fGainDB) - double(m_config.fGainDB)) >= kValueStep) {
        m_config.fGainDB = fGainDB;
        SendValue(kGainId, AE_KEY_GAINCONTROLLER_GAIN_DB, FixedText(fGainDB).c_str());
    }
    return true;
}

bool CAudioEffect::ResetFilter()
{
    if (!m_bInit)
        return false;
    if (engine_remove_all_audio_effects(m_pEngine) < 0)
        return false;
    ResetState();
    return true;
}

bool CAudioEffect::SetFilter(const CAudioEffectConfig& config)
{
    if (!m_bInit)
        return false;
    // Speed and resampling cannot be combined; refused before anything changes.
    if (config.bSpeedOn && config.bResampleOn)
        return false;
    if (config.bClearFirst && !ResetFilter())
        return false;
    if (!SetSpeedFilter(config.bSpeedOn, config.dSpeedRatio, config.nFFTSize))
        return false;
    if (!SetResampleFilter(config.bResampleOn, config.dResampleRate, config.bAlign))
        return false;
    if (!SetNoiseCancelingFilter(config.bDenoiseOn, config.nDenoiseMode))
        return false;
    return SetVolumeGainFilter(config.bGainOn, config.fGainDB);
}

int CAudioEffect::Send(void* pSamples, int nBytes)
{
    if (!m_bInit || !pSamples)
        return -1;
    return engine_send_samples(m_pEngine, pSamples, nBytes, m_nSampleFormat);
}

int CAudioEffect::Receive(void* pBuffer, int nBytes)
{
    if (!m_bInit || !pBuffer)
        return -1;
    return engine_receive_samples(m_pEngine, pBuffer, nBytes, m_nSampleFormat);
}

int CAudioEffect::GetAvailableSize()
{
    if (!m_bInit)
        return -1;
    return engine_get_number_of_available_samples(m_pEngine);
}

int CAudioEffect::Flush(bool bDrain)
{
    if (!m_bInit)
        return -1;
    engine_flush(m_pEngine);
    int avail = engine_get_number_of_available_samples(m_pEngine);
    if (avail == 0)
        return 0;
    if (!bDrain)
        return avail;
    if (avail < 0)
        return -1;  // the library failed: nothing could be thrown away
    std::vector<unsigned char> scratch(static_cast<size_t>(avail));
    return engine_receive_samples(m_pEngine, scratch.data(), avail, m_nSampleFormat) > 0 ? 0 : -1;
}
