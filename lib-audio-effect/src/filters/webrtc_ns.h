/* Declarations of the float noise-suppression entry points that Debian's
 * libwebrtc-audio-processing exports with C linkage (its installed headers
 * only describe the C++ AudioProcessing class). */
#ifndef AE_WEBRTC_NS_H
#define AE_WEBRTC_NS_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct NsHandleT NsHandle;

NsHandle* WebRtcNs_Create(void);
void WebRtcNs_Free(NsHandle* ns);
/* 0, or -1 for a rate other than 8000, 16000, 32000 or 48000 Hz. */
int WebRtcNs_Init(NsHandle* ns, uint32_t fs);
/* Policy 0 (mild) .. 3 (most aggressive): 0, or -1. */
int WebRtcNs_set_policy(NsHandle* ns, int mode);
/* One frame of 80 (8 kHz) or 160 samples, float on the 16-bit scale. */
void WebRtcNs_Analyze(NsHandle* ns, const float* frame);
void WebRtcNs_Process(NsHandle* ns, const float* const* frame, size_t num_bands, float* const* out);

#ifdef __cplusplus
}
#endif
#endif
