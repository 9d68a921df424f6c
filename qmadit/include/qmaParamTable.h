/*
 * qmaParamTable.h - the one description of every movie and media parameter.
 *
 * Plain C. Each parameter is one row of an X-macro table; the engine's names
 * (QMA_MPARAM_* and QMA_IPARAM_* in qmaCoreApi.h), the editor's C++ enums and
 * look-up table (qma::MovieParam, qma::MediaParam in the bridge's
 * QmParams.h), the bridge's choice of thread and the per-clip draft writer's
 * list of members are all generated from these rows. A new parameter is a
 * new row here; nothing else carries its number.
 *
 * Movie parameters (qma_SetMovieParam / qma_GetMovieParam), one row each:
 *
 *   X(NAME, CppName, id, SLOT, ROUTE)
 *
 * Media parameters (qma_SetMediaParam / qma_GetMediaParam), one row each:
 *
 *   X(NAME, CppName, id, SLOT, KINDS, ROUTE, draft key, DRAFT, CLIPS)
 *
 *   NAME     the C name's tail: QMA_MPARAM_<NAME> or QMA_IPARAM_<NAME>.
 *   CppName  the enumerator of qma::MovieParam / qma::MediaParam.
 *   id       the number on the wire; never changes once a draft or a host
 *            may have used it.
 *   SLOT     where the main value travels (QMA_SLOT_<SLOT>): INT the int
 *            argument, LL the long long argument, FLOAT float values behind
 *            the pointer, PTR anything else behind the pointer (records,
 *            texts, handles, doubles), NONE no value (an action).
 *   KINDS    the item kinds whose items answer it (QMA_KINDS_<KINDS>, a mask
 *            of 1 << QMA_ITEM_*); ANY for the ids the entry points or the
 *            item base answer for every item. The column follows the item
 *            classes' own definitions, including kinds this engine does not
 *            build yet (captions, filters, effects, transitions).
 *   ROUTE    where the editor's bridge runs a set (QMA_ROUTE_<ROUTE>): CALLER
 *            on the calling thread; WORKER as a request posted to the canvas
 *            worker (the call waits for it); VIEW on the calling thread, then
 *            the current frame is rendered again when the play head lies on
 *            the item.
 *   draft key  the member of the per-clip draft object that holds the value,
 *            or 0 when the draft does not keep it. A member named after the
 *            parameter is its id in lowercase hexadecimal ("10043").
 *   DRAFT    how the draft keeps it (QMA_DRAFT_<DRAFT>): NONE; INT a 32-bit
 *            integer; FLOAT a float (the volume, in dB); TEXT a UTF-8 text;
 *            PAIR an array of two numbers; POINTS an array of x, y numbers;
 *            RECT an object "L", "T", "R", "B"; CUT an object "left", "top",
 *            "right", "bottom"; INT64 and DOUBLE a copy of a value that the
 *            reader restores through another member (the trims and in point
 *            through "trimIn", "trimOut" and "inPoint", the constant speed
 *            through "BSpeedInfo"); SECTION a member of the named section
 *            object, written and read by the section's own code.
 *   CLIPS    the editor clip kinds whose drafts keep it (QMA_DCLIPS_<CLIPS>):
 *            ALL; PICTURE video, picture and colour-adjustment clips;
 *            CAPTION text and subtitle clips; NOT_CAPTION every other kind.
 *
 * Values of a row that the caller does not use in its X are simply dropped,
 * so a consumer only names the columns it needs.
 */
#ifndef QMA_PARAM_TABLE_H
#define QMA_PARAM_TABLE_H

/* The constants and the rows keep their columns aligned. */
/* clang-format off */

/* Value slots. */
#define QMA_SLOT_NONE  0
#define QMA_SLOT_INT   1
#define QMA_SLOT_LL    2
#define QMA_SLOT_FLOAT 3
#define QMA_SLOT_PTR   4

/* Where the editor's bridge runs a set. */
#define QMA_ROUTE_CALLER 0
#define QMA_ROUTE_WORKER 1
#define QMA_ROUTE_VIEW   2

/* Item kinds that answer a media parameter: masks of 1 << QMA_ITEM_*. */
#define QMA_KINDS_VIDEO      (1u << 1)
#define QMA_KINDS_AUDIO      (1u << 2)
#define QMA_KINDS_IMAGE      (1u << 3)
#define QMA_KINDS_CAPTION    (1u << 4)
#define QMA_KINDS_FILTER     (1u << 5)
#define QMA_KINDS_EFFECT     (1u << 6)
#define QMA_KINDS_TRANSITION (1u << 7)
#define QMA_KINDS_COLOR      (1u << 8)
#define QMA_KINDS_ANY        0x1feu
/* Video and audio items: a video item hands its sound to its audio part. */
#define QMA_KINDS_SOUND      (QMA_KINDS_VIDEO | QMA_KINDS_AUDIO)
/* Items that carry the colour-adjustment record. */
#define QMA_KINDS_GRADED     (QMA_KINDS_VIDEO | QMA_KINDS_IMAGE | QMA_KINDS_COLOR)
/* Caption items, and video items that carry caption lines. */
#define QMA_KINDS_CAPTIONED  (QMA_KINDS_VIDEO | QMA_KINDS_CAPTION)

/* How the per-clip draft keeps a parameter. */
#define QMA_DRAFT_NONE    0
#define QMA_DRAFT_INT     1
#define QMA_DRAFT_FLOAT   2
#define QMA_DRAFT_TEXT    3
#define QMA_DRAFT_PAIR    4
#define QMA_DRAFT_POINTS  5
#define QMA_DRAFT_RECT    6
#define QMA_DRAFT_CUT     7
#define QMA_DRAFT_INT64   8
#define QMA_DRAFT_DOUBLE  9
#define QMA_DRAFT_SECTION 10

/* Editor clip kinds whose drafts keep a parameter. */
#define QMA_DCLIPS_ALL         0
#define QMA_DCLIPS_PICTURE     1
#define QMA_DCLIPS_CAPTION     2
#define QMA_DCLIPS_NOT_CAPTION 3

/* ------------------------------------------------------------------------ */
/* Movie parameters.                                                        */
/* ------------------------------------------------------------------------ */
#define QMA_MOVIE_PARAM_TABLE(X) \
    /* int: movie width, rounded toward zero to even */ \
    X(WIDTH,          Width,         1,      INT,  CALLER) \
    /* int: movie height, rounded the same way */ \
    X(HEIGHT,         Height,        2,      INT,  CALLER) \
    /* set: int n > 0, ll t > 0 -> frame duration t / n us (1 to INT_MAX); get: int us, ll 1000000 */ \
    X(FRAME_DUR,      FrameDur,      3,      INT,  CALLER) \
    /* int: export bit-rate level */ \
    X(BITRATE_LEVEL,  BitrateLevel,  4,      INT,  CALLER) \
    /* int: audio sample rate */ \
    X(SAMPLE_RATE,    SampleRate,    5,      INT,  CALLER) \
    /* int: audio channel count */ \
    X(CHANNELS,       Channels,      6,      INT,  CALLER) \
    /* int: thumbnail width and height */ \
    X(THUMB_WIDTH,    ThumbWidth,    7,      INT,  CALLER) \
    X(THUMB_HEIGHT,   ThumbHeight,   8,      INT,  CALLER) \
    /* int: preview width and height */ \
    X(PREVW_WIDTH,    PrevwWidth,    9,      INT,  CALLER) \
    X(PREVW_HEIGHT,   PrevwHeight,   10,     INT,  CALLER) \
    /* int: the host's whole-movie mute (stored only) */ \
    X(HOST_FLAG,      HostFlag,      11,     INT,  CALLER) \
    /* set: int w, ll h (low 32 bits), both made even */ \
    X(MOVIE_SIZE,     MovieSize,     12,     INT,  CALLER) \
    /* set: int w, ll h (low 32 bits) */ \
    X(PREVW_SIZE,     PrevwSize,     13,     INT,  CALLER) \
    /* int: export codec, 0 H.264, 1 HEVC */ \
    X(CODEC,          Codec,         14,     INT,  CALLER) \
    /* set: the calling thread becomes the engine's creating thread */ \
    X(THREAD,         Thread,        15,     NONE, CALLER) \
    /* data: double* playback speed */ \
    X(PLAY_SPEED,     PlaySpeed,     16,     PTR,  CALLER) \
    /* ll: canvas colour 0xRRGGBB */ \
    X(CANVAS_COLOR,   CanvasColor,   17,     LL,   CALLER) \
    /* int: hardware decoding, hardware encoding on/off */ \
    X(HW_DECODE,      HwDecode,      18,     INT,  CALLER) \
    X(HW_ENCODE,      HwEncode,      19,     INT,  CALLER) \
    /* ll: board start and end; data: double* board scale */ \
    X(BOARD_START,    BoardStart,    33,     LL,   CALLER) \
    X(BOARD_END,      BoardEnd,      34,     LL,   CALLER) \
    X(BOARD_SCALE,    BoardScale,    35,     PTR,  CALLER) \
    /* get ll: current movie position */ \
    X(CUR_POS,        CurPos,        37,     LL,   CALLER) \
    /* get ll: movie duration (recomputed first) */ \
    X(MOVIE_DUR,      MovieDur,      38,     LL,   CALLER) \
    /* int: quick mode */ \
    X(QUICK_MODE,     QuickMode,     41,     INT,  CALLER) \
    /* data: text of at most 1023 characters */ \
    X(MEDIA_ROOT,     MediaRoot,     48,     PTR,  CALLER) \
    X(DRAFT_FOLDER,   DraftFolder,   49,     PTR,  CALLER) \
    /* data: text, the default caption font */ \
    X(DEFAULT_FONT,   DefaultFont,   50,     PTR,  CALLER) \
    /* data: text, required: the effects SDK's resource folder */ \
    X(SDK_RES_FOLDER, SdkResFolder,  51,     PTR,  CALLER) \
    /* data: track; set int: its new number (re-sorts the tracks); get int */ \
    X(TRACK_INDEX,    TrackIndex,    90,     INT,  CALLER) \
    /* data: pointer to an item handle, replaced by the copy; ll position; int track number */ \
    X(COPY_ITEM,      CopyItem,      96,     PTR,  WORKER) \
    /* data: an item the host keeps a handle to, or lets go of */ \
    X(HOLD_ITEM,      HoldItem,      97,     PTR,  WORKER) \
    X(RELEASE_ITEM,   ReleaseItem,   98,     PTR,  WORKER) \
    /* get; data: pointer to a track handle; int: item count (also the track's own id) */ \
    X(TRACK_ITEMS,    TrackItems,    99,     INT,  CALLER) \
    /* get ll: the playback clock's time */ \
    X(PLAY_TIME,      PlayTime,      256,    LL,   CALLER) \
    /* set; data: long long* export position (may be NULL): one export step */ \
    X(MAKE_STEP,      MakeStep,      257,    PTR,  CALLER) \
    /* ll: export start and end */ \
    X(MAKE_START,     MakeStart,     258,    LL,   CALLER) \
    X(MAKE_END,       MakeEnd,       259,    LL,   CALLER) \
    /* set: release the movie and free the media list */ \
    X(RELEASE,        Release,       288,    NONE, WORKER) \
    /* set: release the movie, keep the media list */ \
    X(RESET,          Reset,         289,    NONE, WORKER) \
    /* set: toggle pause (data int* playing); get int: clock running */ \
    X(PAUSE,          Pause,         290,    INT,  CALLER) \
    /* set: re-sort the tracks and lay out their items */ \
    X(SORT_ADJUST,    SortAdjust,    291,    INT,  CALLER) \
    /* bracket the rebuilding of a timeline from an undo or redo snapshot; \
     * the engine ignores them, the bridge holds its redraws meanwhile */ \
    X(UNDO_BEGIN,     UndoBegin,     320,    NONE, CALLER) \
    X(UNDO_END,       UndoEnd,       321,    NONE, WORKER) \
    X(REDO_BEGIN,     RedoBegin,     322,    NONE, CALLER) \
    X(REDO_END,       RedoEnd,       323,    NONE, WORKER) \
    /* set data: JSON text (adds an item); get int id, data: item slot */ \
    X(ITEM_JSON,      ItemJson,      324,    PTR,  CALLER) \
    /* set data: JSON text (changes an item) */ \
    X(MOD_JSON,       ModJson,       325,    PTR,  CALLER) \
    /* int: position switch. The movie manager's key-sync hold (0x146) has \
     * the same number; the entry point stores the switch first. */ \
    X(POS_SWITCH,     PosSwitch,     326,    INT,  CALLER) \
    /* int: the editor's search identifier */ \
    X(SEARCH_ID,      SearchId,      336,    INT,  CALLER) \
    /* data: track; int: audio block rule */ \
    X(TRACK_AUDIO,    TrackAudio,    0x1001, INT,  CALLER) \
    /* data: track; int: video block rule (0 always, 2 not while exporting, \
     * 3 only while exporting, other never) */ \
    X(TRACK_VIDEO,    TrackVideo,    0x1002, INT,  CALLER) \
    /* data: item whose resources to load, or NULL; then the loader's next part */ \
    X(LOAD_NEXT,      LoadNext,      0x50000, PTR, CALLER) \
    /* set: end the project loader */ \
    X(LOAD_DONE,      LoadDone,      0x50001, NONE, CALLER)

/* ------------------------------------------------------------------------ */
/* Media parameters.                                                        */
/* ------------------------------------------------------------------------ */
#define QMA_MEDIA_PARAM_TABLE(X) \
    /* set: engine clock rate = int / ll (the item is not touched) */ \
    X(CLOCK_RATE,     ClockRate,     260,     INT,   ANY,   CALLER, 0, NONE, ALL) \
    /* get int: QMA_ITEM */ \
    X(KIND,           Kind,          0x10000, INT,   ANY,   CALLER, 0, NONE, ALL) \
    /* get data: char** item name */ \
    X(NAME,           Name,          0x10001, PTR,   ANY,   CALLER, 0, NONE, ALL) \
    /* get ll: media duration */ \
    X(MEDIA_DUR,      MediaDur,      0x10002, LL,    ANY,   CALLER, 0, NONE, ALL) \
    /* get int: picture width and height */ \
    X(VIDEO_WIDTH,    VideoWidth,    0x10003, INT,   ANY,   CALLER, 0, NONE, ALL) \
    X(VIDEO_HEIGHT,   VideoHeight,   0x10004, INT,   ANY,   CALLER, 0, NONE, ALL) \
    /* get int: the item's frame duration in us (its "rate value"), ll 1000 */ \
    X(FRAME_RATE,     FrameRate,     0x10005, INT,   ANY,   CALLER, 0, NONE, ALL) \
    /* get data: char** source path */ \
    X(SRC_PATH,       SrcPath,       0x10006, PTR,   ANY,   CALLER, 0, NONE, ALL) \
    /* get int: the item's identifier */ \
    X(ITEM_ID,        ItemId,        0x10007, INT,   ANY,   CALLER, 0, NONE, ALL) \
    /* set: thumbnails; ll start (low 32) / end (high 32), data: qmaVideoData* */ \
    X(THUMBS,         Thumbs,        0x10008, PTR,   ANY,   CALLER, 0, NONE, ALL) \
    /* get int: audio sample rate and channel count */ \
    X(SAMPLE_RATE,    SampleRate,    0x1000a, INT,   ANY,   CALLER, 0, NONE, ALL) \
    X(CHANNELS,       Channels,      0x1000b, INT,   ANY,   CALLER, 0, NONE, ALL) \
    /* get data: qmaAudioData* filled with the source's own sound */ \
    X(SRC_AUDIO,      SrcAudio,      0x1000c, PTR,   ANY,   CALLER, 0, NONE, ALL) \
    /* int: the clip's sound is left out (flag only), or with data a track \
     * pointer slot: the sound becomes an audio clip of its own there */ \
    X(DETACH_AUDIO,   DetachAudio,   0x1000d, INT,   VIDEO, CALLER, "1000d", INT, ALL) \
    /* int: caption poster mode */ \
    X(POSTER_MODE,    PosterMode,    0x1000e, INT,   CAPTION, CALLER, 0, NONE, ALL) \
    /* set data: JSON text that changes an item */ \
    X(MOD_JSON,       ModJson,       0x10030, PTR,   ANY,   CALLER, 0, NONE, ALL) \
    /* int: a video clip's own sound on (1) or off (0) */ \
    X(VIDEO_SOUND,    VideoSound,    0x10031, INT,   VIDEO, CALLER, "10031", INT, ALL) \
    /* data: four floats, the placement rectangle */ \
    X(MOVIE_RECT,     MovieRect,     0x10032, FLOAT, ANY,   CALLER, 0, NONE, ALL) \
    /* data: four floats left, top, right, bottom: the picture's rectangle */ \
    X(VIDEO_RECT,     VideoRect,     0x10033, FLOAT, ANY,   CALLER, "10033", RECT, ALL) \
    /* get data: four floats, the inner placement rectangle */ \
    X(MOVIE_RECT_IN,  MovieRectIn,   0x10034, FLOAT, ANY,   CALLER, 0, NONE, ALL) \
    /* data: floats, the outline points (int 100: the mask's) */ \
    X(CORNERS,        Corners,       0x10035, FLOAT, ANY,   CALLER, "10035", POINTS, ALL) \
    /* data: float x, y position, ll time (int 100: the mask's) */ \
    X(POSITION,       Position,      0x10037, FLOAT, ANY,   VIEW,   "10037", PAIR, ALL) \
    /* data: float x, y scale, ll time (int 100: the mask's) */ \
    X(SCALE,          Scale,         0x10038, FLOAT, ANY,   VIEW,   "10038", PAIR, ALL) \
    /* get data: float x, y content ratio (answers QMA_ERR_FAILED) */ \
    X(CONTENT_RATIO,  ContentRatio,  0x1003a, FLOAT, ANY,   CALLER, 0, NONE, ALL) \
    /* get data: 16 floats, the transform matrix */ \
    X(TRANSFORM,      Transform,     0x1003b, FLOAT, ANY,   CALLER, 0, NONE, ALL) \
    /* get data: float x, y, the fit scale */ \
    X(FIT_SCALE,      FitScale,      0x1003c, FLOAT, ANY,   CALLER, 0, NONE, ALL) \
    /* get data: 8 floats, the uncropped corner points */ \
    X(UNCROPPED,      Uncropped,     0x1003d, FLOAT, ANY,   CALLER, 0, NONE, ALL) \
    /* get: ll* movie time, data: a proposed crop -> the position offset */ \
    X(CROP_OFFSET,    CropOffset,    0x1003e, FLOAT, VIDEO, CALLER, 0, NONE, ALL) \
    /* data: four floats, the crop rectangle */ \
    X(CROP,           Crop,          0x1003f, FLOAT, VIDEO, VIEW,   "cutInfo", CUT, ALL) \
    /* int: rotation in degrees, ll time (data int 100: the mask's) */ \
    X(ROTATION,       Rotation,      0x10040, INT,   ANY,   VIEW,   "10040", INT, ALL) \
    /* int: horizontal and vertical flip */ \
    X(FLIP_X,         FlipX,         0x10041, INT,   ANY,   CALLER, "10041", INT, ALL) \
    X(FLIP_Y,         FlipY,         0x10042, INT,   ANY,   CALLER, "10042", INT, ALL) \
    /* int: opacity in percent, ll time */ \
    X(OPACITY,        Opacity,       0x10043, INT,   ANY,   CALLER, "10043", INT, ALL) \
    /* data: double* constant speed factor, finite, in (1e-6, 1e6] */ \
    X(SPEED,          Speed,         0x10044, PTR,   ANY,   CALLER, "10044", DOUBLE, ALL) \
    /* set int: reversed playback on/off (data: the reversed file); get int */ \
    X(UPEND,          Upend,         0x10045, INT,   ANY,   CALLER, "10045", INT, ALL) \
    /* int: the item's key-framed value (filter and effect strength), ll time */ \
    X(VALUE,          Value,         0x10046, INT,   ANY,   CALLER, 0, NONE, ALL) \
    /* data: float x, y anchor */ \
    X(ANCHOR,         Anchor,        0x10047, FLOAT, ANY,   CALLER, 0, NONE, ALL) \
    /* set: the placement and look return to their defaults */ \
    X(RESET_PROP,     ResetProp,     0x1004a, NONE,  ANY,   CALLER, 0, NONE, ALL) \
    /* data: the caption line the next parameters work on, or NULL */ \
    X(CAPTION_LINE,   CaptionLine,   0x1004c, PTR,   CAPTION, CALLER, 0, NONE, ALL) \
    /* data: item slot: the previous and the next item (transitions) */ \
    X(PREV_ITEM,      PrevItem,      0x1004d, PTR,   ANY,   CALLER, 0, NONE, ALL) \
    X(NEXT_ITEM,      NextItem,      0x1004e, PTR,   ANY,   CALLER, 0, NONE, ALL) \
    /* set data: track of any live engine: the item moves there */ \
    X(MOVE_TO_TRACK,  MoveToTrack,   0x1004f, PTR,   ANY,   CALLER, 0, NONE, ALL) \
    /* data: the 44-byte colour record */ \
    X(COLOR_PROP,     ColorProp,     0x10050, PTR,   ANY,   CALLER, 0, NONE, ALL) \
    /* int: colour adjustment values, ll time */ \
    X(COLOR_TEMP,     ColorTemp,     0x10051, INT,   GRADED, CALLER, "10051", INT, PICTURE) \
    X(COLOR_HUE,      ColorHue,      0x10052, INT,   GRADED, CALLER, "10052", INT, PICTURE) \
    X(COLOR_BRIGHT,   ColorBright,   0x10053, INT,   GRADED, CALLER, "10053", INT, PICTURE) \
    X(COLOR_CONTRAST, ColorContrast, 0x10054, INT,   GRADED, CALLER, "10054", INT, PICTURE) \
    X(COLOR_HIGHLIGHT, ColorHighlight, 0x10055, INT, GRADED, CALLER, "10055", INT, PICTURE) \
    X(COLOR_SHADOW,   ColorShadow,   0x10056, INT,   GRADED, CALLER, "10056", INT, PICTURE) \
    X(COLOR_SATURATION, ColorSaturation, 0x10057, INT, GRADED, CALLER, "10057", INT, PICTURE) \
    X(COLOR_SHARPNESS, ColorSharpness, 0x10058, INT, GRADED, CALLER, "10058", INT, PICTURE) \
    X(COLOR_VIGNETTE, ColorVignette, 0x10059, INT,   GRADED, CALLER, "10059", INT, PICTURE) \
    /* data: the 20-byte face record */ \
    X(FACE_PROP,      FaceProp,      0x1005c, PTR,   ANY,   CALLER, 0, NONE, ALL) \
    /* int: duration, data: qmaAnimationData* or NULL: in, out and combined \
     * animation; get int: its duration */ \
    X(ANIM_IN,        AnimIn,        0x10060, INT,   VIDEO, CALLER, 0, NONE, ALL) \
    X(ANIM_OUT,       AnimOut,       0x10061, INT,   VIDEO, CALLER, 0, NONE, ALL) \
    X(ANIM_COMBO,     AnimCombo,     0x10062, INT,   VIDEO, CALLER, 0, NONE, ALL) \
    /* Mask of a video clip. int type: 0 none, 1 line, 2 twin band, \
     * 3 rectangle, 4 circle, 5 heart, 6 star, 100 PNG file (data: path), \
     * 102 PNG bytes (data, ll their length), 110 polygon (data: a \
     * std::vector<qmaPoint>* of x, y in 0..1 of the picture, y down), \
     * 1000 video mask (keyed by colour out of the clip's own frame). \
     * QMA_ERR_FAILED for a picture that is not a regular PNG file or bytes \
     * of at most 8192 x 8192 pixels, QMA_ERR_UPEND for an unknown type. \
     * The mask's position, scale and outline go through POSITION, SCALE and \
     * CORNERS with int 100, its rotation through ROTATION with data's first \
     * int 100. Then int: feather 0..100 (else QMA_ERR_POINTER), reverse \
     * (> 0 inverts), corner rounding 0..100 (rectangles only); without a \
     * mask the settings answer QMA_ERR_STATUS. */ \
    X(MASK_TYPE,      MaskType,      0x10075, INT,   VIDEO, WORKER, "maskInfo", SECTION, NOT_CAPTION) \
    X(MASK_FEATHER,   MaskFeather,   0x10076, INT,   VIDEO, WORKER, "maskInfo", SECTION, NOT_CAPTION) \
    X(MASK_REVERSE,   MaskReverse,   0x10077, INT,   VIDEO, WORKER, "maskInfo", SECTION, NOT_CAPTION) \
    X(MASK_ROUND,     MaskRound,     0x10078, INT,   VIDEO, WORKER, "maskInfo", SECTION, NOT_CAPTION) \
    /* int: colour cutout, made on the first of these: key colour \
     * 0x00BBGGRR (red in the lowest byte, as the project file stores it), \
     * tolerance (a hue / saturation / lightness window around the colour, \
     * widened by half of it; 0 cuts nothing out), edge smoothing. With \
     * ll 100 (the mask selector) they go to the video mask instead, which \
     * widens the window by all of the tolerance. */ \
    X(CUTOUT_COLOR,   CutoutColor,   0x10079, INT,   VIDEO, WORKER, 0, NONE, ALL) \
    X(CUTOUT_DIFF,    CutoutDiff,    0x1007a, INT,   VIDEO, WORKER, 0, NONE, ALL) \
    X(CUTOUT_EDGE,    CutoutEdge,    0x1007b, INT,   VIDEO, CALLER, 0, NONE, ALL) \
    /* int: a mask setting that makes the mask (of this type) when there is none */ \
    X(MASK_MAKE,      MaskMake,      0x1007c, INT,   VIDEO, CALLER, 0, NONE, ALL) \
    /* get data: a std::vector<qmaPoint>* receives a polygon mask's points. \
     * qmaPoint is the speed curve's point record {float x; float y; \
     * uint8_t flag;} (12 bytes), as SPEED_CURVE takes it. */ \
    X(MASK_POLYLINE,  MaskPolyline,  0x1007d, PTR,   VIDEO, CALLER, 0, NONE, ALL) \
    /* a mask setting passed to the mask as it comes */ \
    X(MASK_EXTRA,     MaskExtra,     0x1007e, INT,   VIDEO, CALLER, 0, NONE, ALL) \
    /* data: caption font file (get: a copy the caller frees) */ \
    X(FONT_FILE,      FontFile,      0x10081, PTR,   CAPTION, WORKER, "10081", TEXT, ALL) \
    /* int: caption text colour 0xRRGGBB (get: 0xFFRRGGBB) */ \
    X(CAPTION_COLOR,  CaptionColor,  0x10082, INT,   CAPTION, CALLER, "10082", INT, ALL) \
    X(CAPTION_BOLD,   CaptionBold,   0x10083, INT,   CAPTION, CALLER, "10083", INT, CAPTION) \
    X(CAPTION_UNDERLINE, CaptionUnderline, 0x10084, INT, CAPTION, CALLER, "10084", INT, CAPTION) \
    X(CAPTION_ITALIC, CaptionItalic, 0x10085, INT,   CAPTION, CALLER, "10085", INT, CAPTION) \
    /* int: caption text alpha 0-255 */ \
    X(CAPTION_ALPHA,  CaptionAlpha,  0x10086, INT,   CAPTION, CALLER, 0, NONE, ALL) \
    /* int: character spacing, line spacing, alignment */ \
    X(CAPTION_SPACING, CaptionSpacing, 0x10087, INT, CAPTION, CALLER, "10087", INT, ALL) \
    X(CAPTION_LINE_SPACING, CaptionLineSpacing, 0x10088, INT, CAPTION, CALLER, "10088", INT, ALL) \
    X(CAPTION_ALIGN,  CaptionAlign,  0x10089, INT,   CAPTION, CALLER, "10089", INT, ALL) \
    /* set data: caption lines, a JSON file path (int 0) or JSON text; the movie \
     * duration is recomputed after; get data: the lines' file path */ \
    X(CAPTION_LINES,  CaptionLines,  0x10090, PTR,   CAPTIONED, CALLER, 0, NONE, ALL) \
    /* get data: the caption's line list */ \
    X(CAPTION_LINE_LIST, CaptionLineList, 0x10091, PTR, CAPTION, CALLER, 0, NONE, ALL) \
    /* int: outline on, colour, width */ \
    X(CAPTION_OUTLINE, CaptionOutline, 0x10092, INT, CAPTION, CALLER, "10092", INT, ALL) \
    X(CAPTION_OUTLINE_COLOR, CaptionOutlineColor, 0x10093, INT, CAPTION, CALLER, "10093", INT, ALL) \
    X(CAPTION_OUTLINE_WIDTH, CaptionOutlineWidth, 0x10094, INT, CAPTION, CALLER, "10094", INT, ALL) \
    /* int: shadow on, colour, opacity (percent), blur, distance, angle */ \
    X(CAPTION_SHADOW, CaptionShadow, 0x10095, INT,   CAPTION, CALLER, "10095", INT, ALL) \
    X(CAPTION_SHADOW_COLOR, CaptionShadowColor, 0x10096, INT, CAPTION, CALLER, "10096", INT, ALL) \
    X(CAPTION_SHADOW_ALPHA, CaptionShadowAlpha, 0x10097, INT, CAPTION, CALLER, "10097", INT, ALL) \
    X(CAPTION_SHADOW_BLUR, CaptionShadowBlur, 0x10098, INT, CAPTION, CALLER, "10098", INT, ALL) \
    X(CAPTION_SHADOW_DISTANCE, CaptionShadowDistance, 0x10099, INT, CAPTION, CALLER, "10099", INT, ALL) \
    X(CAPTION_SHADOW_ANGLE, CaptionShadowAngle, 0x10100, INT, CAPTION, CALLER, "10100", INT, ALL) \
    /* int: background box on, colour, opacity (percent) */ \
    X(CAPTION_BOX,    CaptionBox,    0x10101, INT,   CAPTION, CALLER, "10101", INT, ALL) \
    X(CAPTION_BOX_COLOR, CaptionBoxColor, 0x10102, INT, CAPTION, CALLER, "10102", INT, ALL) \
    X(CAPTION_BOX_ALPHA, CaptionBoxAlpha, 0x10103, INT, CAPTION, CALLER, "10103", INT, ALL) \
    /* data: caption text; get: ll its length, data the item's own text */ \
    X(CAPTION_TEXT,   CaptionText,   0x10104, PTR,   CAPTION, CALLER, 0, NONE, ALL) \
    /* data: font family name (get: a copy the caller frees) */ \
    X(FONT_NAME,      FontName,      0x10105, PTR,   CAPTION, CALLER, "10105", TEXT, ALL) \
    /* get data: float, the font's base size */ \
    X(FONT_BASE_SIZE, FontBaseSize,  0x10106, FLOAT, CAPTION, CALLER, 0, NONE, ALL) \
    /* data: the style's sub-resource folder */ \
    X(CAPTION_RES_PATH, CaptionResPath, 0x10107, PTR, CAPTION, CALLER, 0, NONE, ALL) \
    /* int kind (0 entry, 1 exit, 2 loop), ll duration, data: the animation's resource */ \
    X(CAPTION_ANIM,   CaptionAnim,   0x10108, PTR,   CAPTION, CALLER, 0, NONE, ALL) \
    /* get data: the corners of each caption line */ \
    X(CAPTION_LINE_CORNERS, CaptionLineCorners, 0x10109, PTR, CAPTION, CALLER, 0, NONE, ALL) \
    /* one caption line's colour (int, ll line) and text (data, ll line) */ \
    X(CAPTION_LINE_COLOR, CaptionLineColor, 0x1010a, INT, CAPTION, CALLER, 0, NONE, ALL) \
    X(CAPTION_LINE_TEXT, CaptionLineText, 0x1010b, PTR, CAPTION, CALLER, 0, NONE, ALL) \
    /* int: speed type, ll: range, data: the speed curve */ \
    X(SPEED_CURVE,    SpeedCurve,    0x10200, PTR,   ANY,   CALLER, "BSpeedInfo", SECTION, ALL) \
    /* data: float volume in dB, ll time */ \
    X(VOLUME,         Volume,        0x10301, FLOAT, SOUND, CALLER, "10301", FLOAT, ALL) \
    /* int: fade-in and fade-out lengths (ms) */ \
    X(FADE_IN,        FadeIn,        0x10302, INT,   SOUND, CALLER, "10302", INT, ALL) \
    X(FADE_OUT,       FadeOut,       0x10303, INT,   SOUND, CALLER, "10303", INT, ALL) \
    /* int: mute */ \
    X(MUTE,           Mute,          0x10304, INT,   SOUND, CALLER, "10304", INT, ALL) \
    /* int: repeat (stored with the engine project only) */ \
    X(REPEAT,         Repeat,        0x10305, INT,   SOUND, CALLER, 0, NONE, ALL) \
    /* int: pitch kept (1) or shifted with the speed (0) */ \
    X(PITCH_SHIFT,    PitchShift,    0x10306, INT,   SOUND, CALLER, "10306", INT, ALL) \
    /* int: noise reduction level 0-3 */ \
    X(NOISE_LEVEL,    NoiseLevel,    0x10307, INT,   SOUND, CALLER, "10307", INT, ALL) \
    /* int: filter strength 0-100, ll time */ \
    X(FILTER_INTENSITY, FilterIntensity, 0x10400, INT, FILTER, CALLER, "10400", INT, ALL) \
    /* int: effect strength 0-100, ll time */ \
    X(EFFECT_INTENSITY, EffectIntensity, 0x10501, INT, EFFECT, CALLER, "10501", INT, ALL) \
    /* data: an effect's expression record (set) or value list (get) */ \
    X(EFFECT_EXPR,    EffectExpr,    0x10502, PTR,   EFFECT, CALLER, 0, NONE, ALL) \
    /* int: the transition overlaps its two clips */ \
    X(TRANSITION_OVERLAP, TransitionOverlap, 0x10601, INT, TRANSITION, CALLER, 0, NONE, ALL) \
    /* Chroma key of a video clip: int 1 on, other off; ll colour 0xRRGGBB \
     * (low 24 bits, red in the high byte, as the editor sends it); data \
     * float tolerance (colour distance keyed, 0 keys nothing), softness \
     * (share of the tolerance that fades) and radius (blur of the picture \
     * the decision is made on). Switching on makes the key (the first time) \
     * and, on the thread that holds the engine's GL context, builds its \
     * programs at once: QMA_ERR_FAILED (one log line, no key) when they do \
     * not build; from another thread they are built at the next frame, and \
     * a failure then leaves the clip unkeyed and CHROMA_ON reading 0. \
     * Settings before the first switch-on answer QMA_ERR_STATUS; any \
     * setting switches keying on again. */ \
    X(CHROMA_ON,      ChromaOn,      0x10700, INT,   VIDEO, WORKER, "mattingInfo", SECTION, NOT_CAPTION) \
    X(CHROMA_COLOR,   ChromaColor,   0x10701, LL,    VIDEO, WORKER, "mattingInfo", SECTION, NOT_CAPTION) \
    X(CHROMA_TOLERANCE, ChromaTolerance, 0x10702, FLOAT, VIDEO, WORKER, "mattingInfo", SECTION, NOT_CAPTION) \
    X(CHROMA_SOFTNESS, ChromaSoftness, 0x10703, FLOAT, VIDEO, WORKER, "mattingInfo", SECTION, NOT_CAPTION) \
    X(CHROMA_RADIUS,  ChromaRadius,  0x10704, FLOAT, VIDEO, WORKER, "mattingInfo", SECTION, NOT_CAPTION) \
    /* sub-items of a video clip: data qmaSubItemData* adds one, data an item \
     * removes it, data an item with ll a position attaches it; get int n, \
     * data an item slot: the n-th */ \
    X(SUB_ADD,        SubAdd,        0x20100, PTR,   VIDEO, CALLER, 0, NONE, ALL) \
    X(SUB_REMOVE,     SubRemove,     0x20101, PTR,   VIDEO, CALLER, 0, NONE, ALL) \
    X(SUB_ATTACH,     SubAttach,     0x20102, PTR,   VIDEO, CALLER, 0, NONE, ALL) \
    /* get data: void** the item's parent item */ \
    X(PARENT,         Parent,        0x20103, PTR,   ANY,   CALLER, 0, NONE, ALL) \
    X(SUB_ITEM,       SubItem,       0x20105, PTR,   VIDEO, CALLER, 0, NONE, ALL) \
    /* key-frame lists: set int mode (0x7fffffff removes the key), ll time, \
     * data the value where the list takes one; get data: the list */ \
    X(KEY_VIDEO_RECT, KeyVideoRect,  0x21502, INT,   ANY,   CALLER, "keyFrameArray", SECTION, ALL) \
    X(KEY_ANGLE,      KeyAngle,      0x21503, INT,   ANY,   CALLER, "keyFrameArray", SECTION, ALL) \
    X(KEY_ALPHA,      KeyAlpha,      0x21504, INT,   ANY,   CALLER, "keyFrameArray", SECTION, ALL) \
    X(KEY_VALUE,      KeyValue,      0x21505, INT,   ANY,   CALLER, "keyFrameArray", SECTION, ALL) \
    X(KEY_SCALE,      KeyScale,      0x21506, FLOAT, ANY,   CALLER, "keyFrameArray", SECTION, ALL) \
    X(KEY_POSITION,   KeyPosition,   0x21507, FLOAT, ANY,   CALLER, "keyFrameArray", SECTION, ALL) \
    X(KEY_COLOR_TEMP, KeyColorTemp,  0x21550, INT,   GRADED, CALLER, "keyFrameArray", SECTION, ALL) \
    X(KEY_COLOR_HUE,  KeyColorHue,   0x21551, INT,   GRADED, CALLER, "keyFrameArray", SECTION, ALL) \
    X(KEY_COLOR_BRIGHT, KeyColorBright, 0x21552, INT, GRADED, CALLER, "keyFrameArray", SECTION, ALL) \
    X(KEY_COLOR_CONTRAST, KeyColorContrast, 0x21553, INT, GRADED, CALLER, "keyFrameArray", SECTION, ALL) \
    X(KEY_COLOR_HIGHLIGHT, KeyColorHighlight, 0x21554, INT, GRADED, CALLER, "keyFrameArray", SECTION, ALL) \
    X(KEY_COLOR_SHADOW, KeyColorShadow, 0x21555, INT, GRADED, CALLER, "keyFrameArray", SECTION, ALL) \
    X(KEY_COLOR_SATURATION, KeyColorSaturation, 0x21556, INT, GRADED, CALLER, "keyFrameArray", SECTION, ALL) \
    X(KEY_COLOR_SHARPNESS, KeyColorSharpness, 0x21557, INT, GRADED, CALLER, "keyFrameArray", SECTION, ALL) \
    X(KEY_COLOR_VIGNETTE, KeyColorVignette, 0x21558, INT, GRADED, CALLER, "keyFrameArray", SECTION, ALL) \
    X(KEY_FILTER_INTENSITY, KeyFilterIntensity, 0x215a0, INT, FILTER, CALLER, "keyFrameArray", SECTION, ALL) \
    X(KEY_EFFECT_INTENSITY, KeyEffectIntensity, 0x215b0, INT, EFFECT, CALLER, "keyFrameArray", SECTION, ALL) \
    X(KEY_VOLUME,     KeyVolume,     0x21600, FLOAT, SOUND, CALLER, "keyFrameArray", SECTION, ALL) \
    /* int: a key list id, ll the new time, data {_, old time}: re-times one key */ \
    X(KEY_RETIME,     KeyRetime,     0x21660, INT,   ANY,   CALLER, 0, NONE, ALL) \
    /* get data: qmaKeyTimes* (qmaCoreApi.h) */ \
    X(KEY_TIMES,      KeyTimes,      0x21670, PTR,   ANY,   CALLER, 0, NONE, ALL) \
    /* ll: trim in and trim out on the media axis */ \
    X(MEDIA_POS,      MediaPos,      0x30011, LL,    ANY,   CALLER, "30011", INT64, ALL) \
    X(MEDIA_END,      MediaEnd,      0x30012, LL,    ANY,   CALLER, "30012", INT64, ALL) \
    /* ll: in point on the timeline; get ll: out point */ \
    X(MOVIE_POS,      MoviePos,      0x30021, LL,    ANY,   CALLER, "30021", INT64, ALL) \
    X(MOVIE_END,      MovieEnd,      0x30022, LL,    ANY,   CALLER, 0, NONE, ALL) \
    /* get ll in/out: movie time -> media time, -> speed-mapped time */ \
    X(VIDEO_TIME,     VideoTime,     0x30023, LL,    ANY,   CALLER, 0, NONE, ALL) \
    X(SPEED_TIME,     SpeedTime,     0x30024, LL,    ANY,   CALLER, 0, NONE, ALL) \
    /* int duration, ll movie position, data out item: a still of the clip */ \
    X(HOLD_FRAME,     HoldFrame,     0x40049, INT,   VIDEO, CALLER, 0, NONE, ALL) \
    /* set int; get: the result is 1 or 0 */ \
    X(SELECT,         Select,        0x4004a, INT,   ANY,   CALLER, 0, NONE, ALL) \
    /* caption editing: key (int, ll), mouse down (int x, ll y), character */ \
    X(SEND_KEY,       SendKey,       0x4004b, INT,   CAPTION, CALLER, 0, NONE, ALL) \
    X(MOUSE_DOWN,     MouseDown,     0x4004c, INT,   CAPTION, CALLER, 0, NONE, ALL) \
    X(SEND_CHAR,      SendChar,      0x4004d, INT,   CAPTION, CALLER, 0, NONE, ALL)

/* clang-format on */

#endif /* QMA_PARAM_TABLE_H */
