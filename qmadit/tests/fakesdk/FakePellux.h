/* State of the stand-in effects SDK used by the engine's binding tests. */
#ifndef FAKE_PELLUX_H
#define FAKE_PELLUX_H

#include <stdint.h>

typedef struct FakePelluxEngine {
    int initialised;        /* Initialise was called and succeeded */
    uint32_t width, height; /* last SetRenderSize */
    char resourceDir[256];  /* resource folder given to Initialise */
} FakePelluxEngine;

/* Engines alive in the stand-in library (exported for the tests). */
typedef int (*FakePelluxLiveCount_t)(void);

/* A resource folder of this text makes Initialise fail. */
#define FAKE_PELLUX_FAIL_DIR "fail-initialise"

#endif
