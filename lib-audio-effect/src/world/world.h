/*
 * A small source-filter vocoder with the calls of the WORLD vocoder that the
 * voice filters use: an F0 track (Harvest), a spectral envelope per frame
 * (CheapTrick), an aperiodicity per frequency bin (D4C), and synthesis from
 * those three, one-shot (Synthesis) or streaming (the synthesizer).
 *
 * Signals are doubles at full scale +-1. A spectral envelope is a power
 * spectrum of fft_size / 2 + 1 bins, scaled so that white noise of variance
 * v has the envelope v; aperiodicity is the share of noise per bin as an
 * amplitude in [0.001, 1]. Synthesis places one pulse per period, shaped by
 * the minimum-phase response of the envelope and mixed with noise by the
 * aperiodicity; unvoiced frames (F0 0) are noise.
 *
 * Every function is reentrant; a synthesizer is used by one thread at a time.
 */
#ifndef AE_WORLD_H
#define AE_WORLD_H

#ifdef __cplusplus
extern "C" {
#endif

/* ---- F0 --------------------------------------------------------------- */
typedef struct HarvestOption {
    double f0_floor;     /* Hz, default 71 */
    double f0_ceil;      /* Hz, default 800 */
    double frame_period; /* ms, default 5 */
} HarvestOption;

void InitializeHarvestOption(HarvestOption* option);
/* Frames of a signal of x_length samples: x_length / fs / frame_period + 1. */
int GetSamplesForHarvest(int fs, int x_length, double frame_period);
/* Fills temporal_positions (s) and f0 (Hz, 0 when unvoiced) for the
 * GetSamplesForHarvest frames, frame i centred at i x frame_period. */
void Harvest(const double* x, int x_length, int fs, const HarvestOption* option, double* temporal_positions,
             double* f0);

/* ---- Spectral envelope -------------------------------------------------- */
typedef struct CheapTrickOption {
    double q1;       /* kept for the interface; not used */
    double f0_floor; /* Hz: the longest analysis window is 3 periods of it */
    int fft_size;
} CheapTrickOption;

int GetFFTSizeForCheapTrick(int fs, const CheapTrickOption* option);
/* f0_floor 71 Hz and its FFT size for fs. */
void InitializeCheapTrickOption(int fs, CheapTrickOption* option);
/* One envelope row (fft_size / 2 + 1 values) per frame. */
void CheapTrick(const double* x, int x_length, int fs, const double* temporal_positions, const double* f0,
                int f0_length, const CheapTrickOption* option, double** spectrogram);

/* ---- Aperiodicity ------------------------------------------------------- */
typedef struct D4COption {
    double threshold; /* kept for the interface; not used */
} D4COption;

void InitializeD4COption(D4COption* option);
/* One row (fft_size / 2 + 1 values) per frame: 1 where the frame is
 * unvoiced, otherwise the noise share measured between the harmonics. */
void D4C(const double* x, int x_length, int fs, const double* temporal_positions, const double* f0, int f0_length,
         int fft_size, const D4COption* option, double** aperiodicity);

/* ---- Synthesis ---------------------------------------------------------- */
/* Writes y_length samples from frames frame_period ms apart (frame i at
 * i x frame_period). */
void Synthesis(const double* f0, int f0_length, const double* const* spectrogram, const double* const* aperiodicity,
               int fft_size, double frame_period, int fs, int y_length, double* y);

typedef struct world_frame world_frame;

/* Streaming synthesis: frames go in with AddParameters, output comes out in
 * buffers of buffer_size samples from Synthesis2. */
typedef struct WorldSynthesizer {
    int fs;
    double frame_period; /* samples between frames */
    int fft_size;
    int buffer_size;
    int number_of_pointers; /* frames held at most */
    double* buffer;         /* the last buffer Synthesis2 made */
    /* private */
    world_frame* frames;
    long long frames_added;
    long long out_pos;
    double next_pulse;
    double* acc;
    void* work;
} WorldSynthesizer;

/* 0, or -1 when memory runs out (the synthesizer is then empty). */
int InitializeSynthesizer(int fs, double frame_period, int fft_size, int buffer_size, int number_of_pointers,
                          WorldSynthesizer* synth);
/* Queues f0_length frames (copied): 1, or 0 when they do not fit. */
int AddParameters(const double* f0, int f0_length, const double* const* spectrogram, const double* const* aperiodicity,
                  WorldSynthesizer* synth);
/* 1 when a new buffer is ready in synth->buffer, 0 when more frames are
 * needed first. */
int Synthesis2(WorldSynthesizer* synth);
/* 1 when the frame queue is full and no buffer can be made. */
int IsLocked(const WorldSynthesizer* synth);
/* Forgets queued frames and output; ready for a new stream. */
void RefreshSynthesizer(WorldSynthesizer* synth);
void DestroySynthesizer(WorldSynthesizer* synth);

/* ---- Helpers ------------------------------------------------------------ */
/* Linear interpolation of (x, y) (x ascending) at xi; values outside x take
 * the nearest end's y. */
void interp1(const double* x, const double* y, int x_length, const double* xi, int xi_length, double* yi);

#ifdef __cplusplus
}
#endif
#endif
