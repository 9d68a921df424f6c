/*
 * PelluxSDK.h - the boundary of the effects SDK library libPelluxSDKStudio.
 *
 * This is the one header shared by the engine library (the caller) and the
 * SDK. It is plain C with fixed-width types so that both sides agree on every
 * byte of the records; from C++ the same declarations live in namespace
 * `pellux`. Layouts are checked at compile time at the end of the file.
 *
 * Binding: the caller loads the library by absolute path and resolves exactly
 * two symbols by name, `PelluxCreateEngine` and `PelluxDestroyEngine`
 * (nothing else is exported). `PelluxCreateEngine` returns a table of 14
 * pointer-size words, `PelluxEngineInterface`; every further call goes
 * through its function words with the table's `engine` word as the first
 * argument.
 *
 * Threads: an engine has no lock. All calls on one engine (the two exports
 * included) come from one thread at a time: the thread that has the caller's
 * OpenGL context current, the same context for the engine's whole life.
 * Distinct engines may be used from distinct threads.
 *
 * Results: an entry called with a null `engine` does nothing and answers its
 * neutral value (false, or a zeroed PelluxEffectInfo). No C++ exception
 * leaves an entry: a failure inside becomes false, or id
 * PELLUX_EFFECT_ID_FAILED for the registrations.
 *
 * Texts are NUL-terminated UTF-8. A null text pointer passed in reads as "".
 */
#ifndef PELLUX_SDK_H
#define PELLUX_SDK_H

#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

/* Exported symbols carry default visibility only while building the SDK. */
#if defined(PELLUX_SDK_BUILD)
#define PELLUX_API __attribute__((visibility("default")))
#else
#define PELLUX_API
#endif

/* Effect types: which template folder RegisterEffect loads. The folder is
 * the resource folder given to Initialise followed directly by the text in
 * the comment (so the resource folder ends with "/"). Any value outside 1..6
 * behaves like PELLUX_EFFECT_INPUT. */
#define PELLUX_EFFECT_INPUT 0      /* no folder: the path itself is the template */
#define PELLUX_EFFECT_SUBTITLE 1   /* "templates/qmaSubttTemplate/" */
#define PELLUX_EFFECT_COLOR 2      /* "templates/qmaColorTemplate/" */
#define PELLUX_EFFECT_EFFECT 3     /* "templates/qmaEffectTemplate/" */
#define PELLUX_EFFECT_IMAGE 4      /* "templates/qmaImageTemplate/" (stickers) */
#define PELLUX_EFFECT_TRANSITION 5 /* "templates/qmaSwitchTemplate/" */
#define PELLUX_EFFECT_BLEND_MODE 6 /* "templates/blendMode/" */

/* Render node kinds (PelluxRenderNode.type). Any other value is treated as
 * PELLUX_NODE_EFFECT. */
#define PELLUX_NODE_INPUT 0  /* an existing GL texture of the caller */
#define PELLUX_NODE_OUTPUT 1 /* a caller texture that receives the result */
#define PELLUX_NODE_EFFECT 2 /* a registered effect drawing its inputs */

/* PelluxEffectInfo.id when the effect's template failed to load and nothing
 * was registered. Registered ids are 1 or more, count up per engine in
 * registration order and are never reused. */
#define PELLUX_EFFECT_ID_FAILED (-1)

/* PelluxEffectInfo.duration of a template without a length of its own, in
 * microseconds; the caller then sets one with SetEffectDuration. */
#define PELLUX_DURATION_UNBOUNDED INT64_C(2147483647000)

#ifdef __cplusplus
namespace pellux {
extern "C" {
#endif

/* A 32-bit PELLUX_EFFECT_* value. Kept as a plain signed integer so that
 * both languages pass exactly 32 bits, also for values outside the list. */
typedef int32_t PelluxEffectType;

/* One entry of a render node's processing list: a value of the SDK's
 * transform-step enumeration. The engine library leaves the list empty. */
typedef int32_t PelluxProcessType;

/* One node of the render graph handed to Render. The caller owns every node
 * and every array it points to; the SDK reads them during the call only. */
typedef struct PelluxRenderNode {
    int32_t type;       /* PELLUX_NODE_INPUT, _OUTPUT or _EFFECT */
    uint32_t reserved0; /* padding, 0 */
    uint64_t textureId; /* GL texture name of an input or output node; ignored for effects */
    uint32_t width;     /* width of that texture in pixels; ignored for effects */
    uint32_t height;    /* height of that texture in pixels; ignored for effects */
    int32_t effectId;   /* id from RegisterEffect for an effect node; ignored otherwise */
    uint32_t reserved1; /* padding, 0 */
    int64_t timestamp;  /* effect node: time inside the effect, microseconds; ignored otherwise */
    /* Sources of the node, in order: `inputCount` pointers to other nodes.
     * For an output node only the first counts. The nodes form a graph
     * without cycles (a graph with a cycle is refused); one node may feed
     * several others. May be null when inputCount is 0. */
    const struct PelluxRenderNode* const* inputs;
    uint32_t inputCount; /* number of entries in `inputs` */
    uint32_t reserved2;  /* padding, 0 */
    /* Processing list, `processTypeCount` entries; copied, never interpreted. */
    const PelluxProcessType* processTypes;
    uint32_t processTypeCount; /* number of entries in `processTypes` */
    uint32_t flag;             /* 1 on the engine library's input and output nodes; not interpreted */
} PelluxRenderNode;

/* One node of a registered effect's entity tree. */
typedef struct PelluxEffectEntityInfo {
    int32_t effectEntityId; /* id of the template node; the entityId of PelluxComponentManipulateCmd */
    uint32_t reserved0;     /* padding, 0 */
    /* The node's component type names (NUL-terminated), in order. The array
     * and the texts are owned by the SDK engine, like the entities array of
     * the PelluxEffectInfo that holds this entry. */
    const char* const* componentTypes;
    uint32_t componentTypeCount; /* number of entries in `componentTypes` */
    uint32_t reserved1;          /* padding, 0 */
} PelluxEffectEntityInfo;

/* Result of RegisterEffect and RegisterInput, returned by value. */
typedef struct PelluxEffectInfo {
    /* 1 or more: registered under this id. PELLUX_EFFECT_ID_FAILED: nothing
     * registered. 0: the engine word was null. */
    int32_t id;
    uint32_t reserved0; /* padding, 0 */
    /* The template's length in microseconds, PELLUX_DURATION_UNBOUNDED when
     * it has none; 0 when nothing was registered. */
    int64_t duration;
    /* One entry per node of the template's entity tree, in tree order. Owned
     * by the SDK engine and valid while the effect stays registered (until
     * it is unregistered or the engine is destroyed). Null when
     * entityCount is 0; always empty for a failed registration. */
    const PelluxEffectEntityInfo* entities;
    uint32_t entityCount; /* number of entries in `entities` */
    uint32_t reserved1;   /* padding, 0 */
} PelluxEffectInfo;

/* Argument of UpdateParams and GetParams: one component of one entity. */
typedef struct PelluxComponentManipulateCmd {
    int32_t effectId; /* the registered effect to address */
    int32_t entityId; /* an effectEntityId of that effect's PelluxEffectInfo */
    /* JSON text, owned by the caller when passed in.
     * UpdateParams: {"componentType": name, "component": {fields...}}.
     * GetParams: {"componentType": name, "component": null}; on success the
     * SDK points `json` at the completed object as compact JSON text owned
     * by the SDK engine, valid until the next GetParams on the same engine
     * or the engine's destruction (copy it at once). On failure `json` is
     * left as it was. */
    const char* json;
} PelluxComponentManipulateCmd;

/* The twelve entries. `engine` is PelluxEngineInterface.engine. */

/* Prepares the engine with its resource folder (text copied; used as a plain
 * prefix, so it ends with "/"). May be called again to replace the folder.
 * True, except for a null engine. Templates are looked up under the folder
 * when an effect is registered. */
typedef bool (*PelluxInitialiseFn)(void* engine, const char* resourceDir);

/* Registers the pass-through input template of the resource folder as an
 * effect of type PELLUX_EFFECT_INPUT. */
typedef PelluxEffectInfo (*PelluxRegisterInputFn)(void* engine);

/* Removes effect `id`; the same operation as PelluxUnRegisterEffectFn.
 * True when it was registered and is now gone, false otherwise. */
typedef bool (*PelluxUnRegisterInputFn)(void* engine, uint32_t id);

/* Registers one effect: the template of `type` with its placeholder
 * "%%QMAAssetPath%%" replaced by `path` (the package folder), or for a type
 * without a template folder the template at `path` itself. The text is read,
 * not kept. */
typedef PelluxEffectInfo (*PelluxRegisterEffectFn)(void* engine, const char* path, PelluxEffectType type);

/* Removes effect `id`: true when it was registered and is now gone. Its
 * PelluxEffectInfo arrays become invalid. */
typedef bool (*PelluxUnRegisterEffectFn)(void* engine, uint32_t id);

/* Sets the length of effect `id` in microseconds; nothing for an unknown id. */
typedef void (*PelluxSetEffectDurationFn)(void* engine, uint32_t id, int64_t durationUs);

/* Applies a component update. True when cmd->effectId is registered, whether
 * or not the text changed anything; false otherwise or for a null cmd. */
typedef bool (*PelluxUpdateParamsFn)(void* engine, const PelluxComponentManipulateCmd* cmd);

/* Reads a component: true when it was found and cmd->json now points at it;
 * false otherwise, with cmd->json unchanged. */
typedef bool (*PelluxGetParamsFn)(void* engine, PelluxComponentManipulateCmd* cmd);

/* Reports whether effect `id` is registered; changes nothing. */
typedef bool (*PelluxCleanResourcesFn)(void* engine, uint32_t id);

/* Reports whether effect `id` is registered; changes nothing. */
typedef bool (*PelluxPrepareResourcesFn)(void* engine, uint32_t id);

/* Stores the size of the SDK's own render targets and hands it to every
 * registered effect. True for any non-null engine; a zero side is stored
 * too and makes Render refuse. */
typedef bool (*PelluxSetRenderSizeFn)(void* engine, uint32_t width, uint32_t height);

/* Draws the graph ending in `output` (a PELLUX_NODE_OUTPUT node) into its
 * texture on the current GL context, each node once per call. False, drawing
 * nothing, when the render size has a zero side or the graph is invalid:
 * input and output nodes need a non-zero textureId, width and height, an
 * output node at least one input, an effect node a registered effectId;
 * null node pointers and cycles are invalid. True otherwise. */
typedef bool (*PelluxRenderFn)(void* engine, const PelluxRenderNode* output);

/* The table returned by PelluxCreateEngine: 14 pointer-size words, allocated
 * by the SDK and freed only by PelluxDestroyEngine. */
typedef struct PelluxEngineInterface {
    uintptr_t reserved;                          /* word 0: always 0 */
    void* engine;                                /* word 1: the SDK engine, first argument of every entry */
    PelluxInitialiseFn Initialise;               /* word 2 */
    PelluxRegisterInputFn RegisterInput;         /* word 3 */
    PelluxUnRegisterInputFn UnRegisterInput;     /* word 4 */
    PelluxRegisterEffectFn RegisterEffect;       /* word 5 */
    PelluxUnRegisterEffectFn UnRegisterEffect;   /* word 6 */
    PelluxSetEffectDurationFn SetEffectDuration; /* word 7 */
    PelluxUpdateParamsFn UpdateParams;           /* word 8 */
    PelluxGetParamsFn GetParams;                 /* word 9 */
    PelluxCleanResourcesFn CleanResources;       /* word 10 */
    PelluxPrepareResourcesFn PrepareResources;   /* word 11 */
    PelluxSetRenderSizeFn SetRenderSize;         /* word 12 */
    PelluxRenderFn Render;                       /* word 13 */
} PelluxEngineInterface;

/* Creates an empty engine (no effects, no resource folder, render size 0x0)
 * and its table. Null only when memory is exhausted. Also sets LC_CTYPE to
 * "C.UTF-8" for the whole process (the result is ignored). */
typedef PelluxEngineInterface* (*PelluxCreateEngineFn)(void);

/* Destroys the engine and the table that *handle points to and sets *handle
 * to null: 0. -1, doing nothing, when handle or *handle is null, so a second
 * call on the same variable is harmless. Needs the engine's GL context
 * current. */
typedef int32_t (*PelluxDestroyEngineFn)(PelluxEngineInterface** handle);

/* The two exports, under these plain names. */
PELLUX_API PelluxEngineInterface* PelluxCreateEngine(void);
PELLUX_API int32_t PelluxDestroyEngine(PelluxEngineInterface** handle);

#ifdef __cplusplus
} /* extern "C" */
} /* namespace pellux */
#endif

/* Layout checks (x86-64 and any LP64 target): both libraries and every
 * language see the same bytes. */
#ifdef __cplusplus
#define PELLUX_STATIC_ASSERT(c, m) static_assert(c, m)
#define PELLUX_NS pellux::
#else
#define PELLUX_STATIC_ASSERT(c, m) _Static_assert(c, m)
#define PELLUX_NS
#endif
PELLUX_STATIC_ASSERT(sizeof(PELLUX_NS PelluxEngineInterface) == 14 * sizeof(void*),
                     "PelluxEngineInterface is 14 words");
PELLUX_STATIC_ASSERT(offsetof(PELLUX_NS PelluxEngineInterface, Render) == 13 * sizeof(void*), "Render is word 13");
PELLUX_STATIC_ASSERT(sizeof(bool) == 1, "bool is one byte");
#if UINTPTR_MAX == UINT64_MAX
PELLUX_STATIC_ASSERT(sizeof(PELLUX_NS PelluxRenderNode) == 72, "PelluxRenderNode layout");
PELLUX_STATIC_ASSERT(offsetof(PELLUX_NS PelluxRenderNode, timestamp) == 32, "PelluxRenderNode layout");
PELLUX_STATIC_ASSERT(offsetof(PELLUX_NS PelluxRenderNode, flag) == 68, "PelluxRenderNode layout");
PELLUX_STATIC_ASSERT(sizeof(PELLUX_NS PelluxEffectEntityInfo) == 24, "PelluxEffectEntityInfo layout");
PELLUX_STATIC_ASSERT(sizeof(PELLUX_NS PelluxEffectInfo) == 32, "PelluxEffectInfo layout");
PELLUX_STATIC_ASSERT(sizeof(PELLUX_NS PelluxComponentManipulateCmd) == 16, "PelluxComponentManipulateCmd layout");
#endif
#undef PELLUX_NS
#undef PELLUX_STATIC_ASSERT

#endif /* PELLUX_SDK_H */
