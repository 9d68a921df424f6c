/* Head-related impulse responses of the panner: 19 directions from 0 to 180
 * degrees in steps of 10, two responses of 128 taps each (the ear away from
 * the source, then the ear towards it). Built once, read-only afterwards. */
#ifndef AE_PANNER_HRIR_H
#define AE_PANNER_HRIR_H

#define HRIR_DIRECTIONS 19
#define HRIR_TAPS 128

/* The response of direction entry (0..18) for ear 0 (away) or 1 (towards). */
const double* panner_hrir(int entry, int ear);

#endif
