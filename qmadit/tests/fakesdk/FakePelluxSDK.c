/* Stand-in for the effects SDK library: the two exports and a 14-word table
 * whose Initialise and SetRenderSize record what they were given. */
#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "FakePellux.h"
#include "PelluxSDK.h"

typedef PelluxEngineInterface Table;

static int g_live;

static bool fakeInitialise(void* engine, const char* dir)
{
    FakePelluxEngine* e = (FakePelluxEngine*)engine;
    if (!e || (dir && strcmp(dir, FAKE_PELLUX_FAIL_DIR) == 0))
        return false;
    snprintf(e->resourceDir, sizeof(e->resourceDir), "%s", dir ? dir : "");
    e->initialised = 1;
    return true;
}

static bool fakeSetRenderSize(void* engine, uint32_t w, uint32_t h)
{
    FakePelluxEngine* e = (FakePelluxEngine*)engine;
    if (!e)
        return false;
    e->width = w;
    e->height = h;
    return true;
}

__attribute__((visibility("default"))) Table* PelluxCreateEngine(void)
{
    Table* t = (Table*)calloc(1, sizeof(Table));
    t->engine = calloc(1, sizeof(FakePelluxEngine));
    t->Initialise = fakeInitialise;
    t->SetRenderSize = fakeSetRenderSize;
    g_live++;
    return t;
}

__attribute__((visibility("default"))) int32_t PelluxDestroyEngine(Table** handle)
{
    if (!handle || !*handle)
        return -1;
    free((*handle)->engine);
    free(*handle);
    *handle = NULL;
    g_live--;
    return 0;
}

__attribute__((visibility("default"))) int FakePelluxLiveCount(void) { return g_live; }
