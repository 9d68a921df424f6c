#include "ae_chain.h"

#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "audio_effect.h"

#define AE_BLOCK 1024

static const char* const configurable_type_names[] = {
    "equalizer", "reverb",  "pitch",      "tempo",   "panner",         "resample",   "psola",
    "denoise",   "tempoHD", "pitchshift", "reverse", "gaincontroller", "voicechange"};

/* Filter kinds of the JSON query, by registry name. */
static const char* const filter_kind_names[] = {"equalizer", "reverb",         "soundtouch", "tempo",   "panner",
                                                "resample",  "psola",          "denoise",    "tempoHD", "pitchshift",
                                                "reverse",   "gaincontroller", "voicechange"};

/* Effect key index -> filter class and key; index 0 is the node's name. */
static const char* const global_filter_name[AE_KEY_COUNT] = {
    "",        "Equalizer",  "Equalizer", "Reverb",         "Reverb",      "Reverb",      "Soundtouch", "Tempo",
    "Panner",  "Resample",   "Resample",  "Psola",          "Psola",       "Denoise",     "TempoHD",    "TempoHD",
    "TempoHD", "Pitchshift", "Reverse",   "Gaincontroller", "Voicechange", "Voicechange", "Voicechange"};
static const char* const global_filter_key[AE_KEY_COUNT] = {
    "name",       "EnableBand", "BandGainIndB", "Reverberance", "RoomSize", "WetGainIndB", "Pitch",         "Factor",
    "Angle",      "rate",       "align",        "ratio",        "mode",     "mode",        "stretch_ratio", "fft_size",
    "block_size", "pitch",      "effect_on",    "gain_dB",      "shift",    "ratio",       "realtime"};

/* Ids whose nodes want the whole backlog as one processing block. */
static const char* const whole_block_ids[] = {"configurable_pitchshift", "configurable_tempoHD", "configurable_reverse",
                                              "configurable_resample", "configurable_voicechange"};

/* ---- Node --------------------------------------------------------------- */

static int parse_configurable_type(const char* text)
{
    if (!text)
        return -1;
    for (int i = 0; i < (int)(sizeof(configurable_type_names) / sizeof(*configurable_type_names)); ++i)
        if (strcasecmp(text, configurable_type_names[i]) == 0)
            return i;
    return -1;
}

/* A member that is present must have the expected type; a mismatch refuses
 * the configuration instead of reading it as something else. */
static bool member_type_ok(const cJSON* json, const char* name, cJSON_bool (*is)(const cJSON*))
{
    const cJSON* it = cJSON_GetObjectItemCaseSensitive(json, name);
    if (!it || is(it))
        return true;
    AE_LOG(AE_LOG_ERROR, "configuration member \"%s\" has the wrong type", name);
    return false;
}

static bool check_version(const cJSON* json)
{
    const char* platform = json_get_item_valuestring(json, "platform", NULL);
    if (platform && strcasecmp(platform, "android") == 0)
        AE_LOG(AE_LOG_INFO, "platform android");
    else if (platform && strcasecmp(platform, "iOS") == 0)
        AE_LOG(AE_LOG_INFO, "platform iOS");
    const char* version = json_get_item_valuestring(json, "version", NULL);
    int major = 0, minor = 0, patch = 0;
    if (version)
        sscanf(version, "%d.%d.%d", &major, &minor, &patch);
    AE_LOG(AE_LOG_INFO, "SDK Version: %d.%d.%d, parameter version:%d.%d.%d", engine_get_version_major(),
           engine_get_version_minor(), engine_get_version_patch(), major, minor, patch);
    if (!version || major != 0 || minor > 0) {
        AE_LOG(AE_LOG_ERROR, "Version not supported.");
        return false;
    }
    return true;
}

ae_node* node_create(const cJSON* json, ae_audio_format format)
{
    if (!json || !cJSON_IsObject(json)) {
        AE_LOG(AE_LOG_ERROR, "configuration is not a JSON object");
        return NULL;
    }
    if (!check_version(json))
        return NULL;
    if (!member_type_ok(json, "id", cJSON_IsString) || !member_type_ok(json, "name", cJSON_IsString) ||
        !member_type_ok(json, "configurable", cJSON_IsBool) ||
        !member_type_ok(json, "configurable_type", cJSON_IsString))
        return NULL;
    const char* id = json_get_item_valuestring(json, "id", NULL);
    if (!id) {
        AE_LOG(AE_LOG_ERROR, "configuration without \"id\"");
        return NULL;
    }
    const cJSON* filters = json_get_array(json, "filters");
    if (!filters)
        return NULL;

    ae_node* node = calloc(1, sizeof(*node));
    if (!node)
        return NULL;
    node->configurable_type = -1;
    node->id = strdup(id);
    const char* name = json_get_item_valuestring(json, "name", NULL);
    node->name = name ? strdup(name) : NULL;
    node->configurable = json_get_item_valuebool(json, "configurable", false);
    if (node->configurable)
        node->configurable_type = parse_configurable_type(json_get_item_valuestring(json, "configurable_type", NULL));
    node->filters = calloc((size_t)cJSON_GetArraySize(filters), sizeof(ae_filter*));
    if (!node->id || (name && !node->name) || !node->filters)
        goto refuse;

    const cJSON* element;
    cJSON_ArrayForEach(element, filters)
    {
        const char* effect = json_get_item_valuestring(element, "effect", NULL);
        if (!effect)
            continue;
        const ae_filter_class* cls = find_filter(effect);
        if (!cls) {
            AE_LOG(AE_LOG_WARN, "filter (%s) not found", effect);
            continue;
        }
        ae_filter* f = filter_create(cls, format);
        if (!f)
            goto refuse;
        node->filters[node->nb_filters++] = f;
        int r = filter_init(f, 0, NULL);
        if (r < 0) {
            AE_LOG(AE_LOG_ERROR, "filter (%s) init failed: %d", effect, r);
            goto refuse;
        }
        const cJSON* params = cJSON_GetObjectItemCaseSensitive(element, "parameter");
        if (params) {
            /* An object, or the list of bands of the equalizer. */
            if (!cJSON_IsObject(params) && !cJSON_IsArray(params)) {
                AE_LOG(AE_LOG_ERROR, "filter (%s) \"parameter\" is not an object", effect);
                goto refuse;
            }
            r = filter_set_json_parameters(f, params);
            if (r < 0) {
                AE_LOG(AE_LOG_ERROR, "filter (%s) parameters refused: %d", effect, r);
                goto refuse;
            }
        }
    }
    if (node->nb_filters > 0)
        return node;
    AE_LOG(AE_LOG_ERROR, "audio effect (%s) has no usable filter", id);
refuse:
    node_delete(&node);
    return NULL;
}

void node_delete(ae_node** np)
{
    if (!np || !*np)
        return;
    ae_node* n = *np;
    for (int i = 0; i < n->nb_filters; ++i)
        filter_delete(&n->filters[i]);
    free(n->filters);
    free(n->id);
    free(n->name);
    free(n);
    *np = NULL;
}

const char* node_get_effect_id(const ae_node* n) { return n ? n->id : NULL; }
const char* node_get_name(const ae_node* n) { return n ? n->name : NULL; }

void node_set_name(ae_node* n, const char* name)
{
    if (!n || !name)
        return;
    if (n->name && strcmp(n->name, name) == 0)
        return;
    char* copy = strdup(name);
    if (!copy)
        return;
    free(n->name);
    n->name = copy;
}

static ae_filter* node_find_filter(const ae_node* n, const char* filter_name)
{
    for (int i = 0; i < n->nb_filters; ++i)
        if (strcasecmp(n->filters[i]->cls.name, filter_name) == 0)
            return n->filters[i];
    return NULL;
}

bool node_configurable(const ae_node* n, const char* filter_name)
{
    return n && n->configurable && filter_name && node_find_filter(n, filter_name);
}

int node_get_configurable_type(const ae_node* n) { return n ? n->configurable_type : -1; }

int node_set_filter_key_value(ae_node* n, const char* filter_name, const char* key, const char* value, int flags)
{
    ae_filter* f = n ? node_find_filter(n, filter_name) : NULL;
    return f ? filter_set_key_value(f, key, value, flags) : 0;
}

const char* node_get_filter_key_value(ae_node* n, const char* filter_name, const char* key, int flags)
{
    ae_filter* f = n ? node_find_filter(n, filter_name) : NULL;
    return f ? filter_get_key_value(f, key, flags) : NULL;
}

int node_send_samples(ae_node* n, const int32_t* samples, int count)
{
    return filter_send_samples(n->filters[0], samples, count);
}

/* Moves what src releases into dst through buf (capacity samples). */
static int drain_filter(ae_filter* src, ae_filter* dst, int32_t* buf, int capacity)
{
    for (;;) {
        int got = filter_receive_samples(src, buf, capacity);
        if (got <= 0)
            return got;
        int sent = filter_send_samples(dst, buf, got);
        if (sent < 0)
            return sent;
        if (sent == 0)
            return 0;
    }
}

int node_receive_samples(ae_node* n, int32_t* buffer, int capacity)
{
    for (int i = 0; i + 1 < n->nb_filters; ++i) {
        int r = drain_filter(n->filters[i], n->filters[i + 1], buffer, capacity);
        if (r < 0)
            return r;
    }
    return filter_receive_samples(n->filters[n->nb_filters - 1], buffer, capacity);
}

int node_flush(ae_node* n)
{
    int32_t scratch[AE_BLOCK];
    int r = filter_flush(n->filters[0]);
    for (int i = 1; i < n->nb_filters; ++i) {
        drain_filter(n->filters[i - 1], n->filters[i], scratch, AE_BLOCK);
        r = filter_flush(n->filters[i]);
    }
    return r;
}

cJSON* node_get_json_parameters(ae_node* n)
{
    cJSON* root = cJSON_CreateObject();
    if (!root)
        return NULL;
    cJSON_AddStringToObject(root, "platform", "iOS");
    cJSON_AddStringToObject(root, "version", "0.0.0");
    cJSON_AddStringToObject(root, "id", "custom_audio_effect");
    if (n->name)
        cJSON_AddStringToObject(root, "name", n->name);
    cJSON_AddBoolToObject(root, "configurable", 1);
    if (n->configurable_type >= 0)
        cJSON_AddStringToObject(root, "configurable_type", configurable_type_names[n->configurable_type]);
    cJSON* filters = cJSON_AddArrayToObject(root, "filters");
    for (int i = 0; filters && i < n->nb_filters; ++i) {
        cJSON* entry = cJSON_CreateObject();
        if (!entry)
            break;
        cJSON_AddStringToObject(entry, "effect", n->filters[i]->cls.name);
        cJSON* params = filter_get_json_parameters(n->filters[i]);
        if (params)
            cJSON_AddItemToObject(entry, "parameter", params);
        cJSON_AddItemToArray(filters, entry);
    }
    return root;
}

/* ---- Chain -------------------------------------------------------------- */

ae_chain* chain_create(void)
{
    ae_chain* c = calloc(1, sizeof(*c));
    if (!c)
        return NULL;
    c->in = fifo_create(4);
    c->out = fifo_create(4);
    c->lock = sdl_mutex_create();
    c->work = calloc(AE_BLOCK, sizeof(int32_t));
    c->work_size = AE_BLOCK;
    if (!c->in || !c->out || !c->lock || !c->work) {
        chain_delete(&c);
        return NULL;
    }
    return c;
}

void chain_delete(ae_chain** cp)
{
    if (!cp || !*cp)
        return;
    ae_chain* c = *cp;
    for (int i = 0; i < c->nb_nodes; ++i)
        node_delete(&c->nodes[i]);
    free(c->nodes);
    fifo_delete(&c->in);
    fifo_delete(&c->out);
    sdl_mutex_free(&c->lock);
    free(c->work);
    free(c);
    *cp = NULL;
}

int chain_get_nodes_number(ae_chain* c) { return c ? c->nb_nodes : 0; }

const char* chain_get_effect_id(ae_chain* c, int position)
{
    if (!c || position < 0 || position >= c->nb_nodes)
        return NULL;
    return c->nodes[position]->id;
}

static int find_node(ae_chain* c, const char* id)
{
    if (!id)
        return -1;
    for (int i = 0; i < c->nb_nodes; ++i)
        if (strcasecmp(c->nodes[i]->id, id) == 0)
            return i;
    return -1;
}

int chain_insert_node(ae_chain* c, int position, const cJSON* json, ae_audio_format format)
{
    if (!c)
        return -1;
    if (position < 0 || position > c->nb_nodes + 1) {
        AE_LOG(AE_LOG_ERROR, "%s error(index: %d, nb_nodes: %d)!", "chain_insert_node", position, c->nb_nodes);
        return -1;
    }
    if (c->nb_nodes == 255) {
        AE_LOG(AE_LOG_ERROR, "%s error: the chain is full", "chain_insert_node");
        return AE_ERR_NODE;
    }
    if (c->nb_nodes == c->capacity) {
        int cap = c->nb_nodes + 4 > 255 ? 255 : c->nb_nodes + 4;
        ae_node** grown = calloc((size_t)cap, sizeof(*grown));
        if (!grown)
            return AE_ERR_NOMEM;
        sdl_mutex_lock(c->lock);
        if (c->nodes)
            memcpy(grown, c->nodes, sizeof(*grown) * c->nb_nodes);
        free(c->nodes);
        c->nodes = grown;
        c->capacity = (uint8_t)cap;
        sdl_mutex_unlock(c->lock);
    }
    ae_node* node = node_create(json, format);
    if (!node)
        return AE_ERR_NODE;
    sdl_mutex_lock(c->lock);
    if (find_node(c, node->id) >= 0) {
        sdl_mutex_unlock(c->lock);
        AE_LOG(AE_LOG_ERROR, "audio effect (%s) existed", node->id);
        node_delete(&node);
        return AE_ERR_NODE;
    }
    int pos = position < c->nb_nodes ? position : c->nb_nodes;
    memmove(c->nodes + pos + 1, c->nodes + pos, sizeof(*c->nodes) * (c->nb_nodes - pos));
    c->nodes[pos] = node;
    c->nb_nodes++;
    sdl_mutex_unlock(c->lock);
    return pos;
}

int chain_set_effect_key_value(ae_chain* c, const char* id, int index, const char* value)
{
    if (!c || c->nb_nodes == 0 || !value)
        return 0;
    sdl_mutex_lock(c->lock);
    int i = find_node(c, id);
    if (i >= 0) {
        ae_node* n = c->nodes[i];
        if (index == 0)
            node_set_name(n, value);
        else if (index > 0 && index < AE_KEY_COUNT && node_configurable(n, global_filter_name[index]))
            node_set_filter_key_value(n, global_filter_name[index], global_filter_key[index], value, 0);
    }
    sdl_mutex_unlock(c->lock);
    return 0;
}

const char* chain_get_effect_key_value(ae_chain* c, const char* id, int index)
{
    if (!c || c->nb_nodes == 0)
        return NULL;
    const char* result = NULL;
    sdl_mutex_lock(c->lock);
    int i = find_node(c, id);
    if (i >= 0) {
        ae_node* n = c->nodes[i];
        if (index == 0)
            result = n->name;
        else if (index > 0 && index < AE_KEY_COUNT && node_configurable(n, global_filter_name[index]))
            result = node_get_filter_key_value(n, global_filter_name[index], global_filter_key[index], 0);
    }
    sdl_mutex_unlock(c->lock);
    return result;
}

int chain_get_configurable_type(ae_chain* c, const char* id)
{
    if (!c)
        return -1;
    sdl_mutex_lock(c->lock);
    int i = find_node(c, id);
    int type = i >= 0 ? c->nodes[i]->configurable_type : -1;
    sdl_mutex_unlock(c->lock);
    return type;
}

/* Moves what node i releases to node i + 1, or to the output queue after the
 * last node, through the work buffer. Called with the lock held. */
static int drain_node(ae_chain* c, int i, size_t piece)
{
    if (piece > c->work_size)
        piece = c->work_size;
    for (;;) {
        int got = node_receive_samples(c->nodes[i], c->work, (int)piece);
        if (got <= 0)
            return got;
        int r = i + 1 < c->nb_nodes ? node_send_samples(c->nodes[i + 1], c->work, got)
                                    : fifo_write(c->out, c->work, (size_t)got);
        if (r < 0)
            return r;
        if (r == 0)
            return 0;
    }
}

static void remove_at(ae_chain* c, int i)
{
    node_delete(&c->nodes[i]);
    memmove(c->nodes + i, c->nodes + i + 1, sizeof(*c->nodes) * (c->nb_nodes - i - 1));
    c->nb_nodes--;
}

int chain_remove_node(ae_chain* c, const char* id)
{
    if (!c)
        return 0;
    sdl_mutex_lock(c->lock);
    int i = find_node(c, id);
    int r = 0;
    if (i >= 0) {
        node_flush(c->nodes[i]);
        r = drain_node(c, i, AE_BLOCK);
        remove_at(c, i);
    }
    sdl_mutex_unlock(c->lock);
    return r;
}

int chain_remove_all_nodes(ae_chain* c)
{
    if (!c)
        return 0;
    int r = 0;
    sdl_mutex_lock(c->lock);
    for (int i = 0; i < c->nb_nodes; ++i) {
        node_flush(c->nodes[i]);
        r = drain_node(c, i, AE_BLOCK);
    }
    for (int i = 0; i < c->nb_nodes; ++i)
        node_delete(&c->nodes[i]);
    c->nb_nodes = 0;
    sdl_mutex_unlock(c->lock);
    return r;
}

void chain_set_key_value(ae_chain* c, int key, const char* value)
{
    if (c && key == 0 && value)
        c->full_read = atoi(value) > 0;
}

const char* chain_get_key_value(ae_chain* c, int key)
{
    if (!c || key != 0)
        return NULL;
    return c->full_read ? "1" : "0";
}

int chain_send_samples(ae_chain* c, const int32_t* samples, int count)
{
    if (!c || !samples || count < 0)
        return -1;
    return fifo_write(c->in, samples, (size_t)count);
}

static bool wants_whole_block(ae_chain* c)
{
    for (int i = 0; i < c->nb_nodes; ++i)
        for (size_t k = 0; k < sizeof(whole_block_ids) / sizeof(*whole_block_ids); ++k)
            if (strcasecmp(c->nodes[i]->id, whole_block_ids[k]) == 0)
                return true;
    return false;
}

int chain_process_samples(ae_chain* c)
{
    if (!c)
        return -1;
    sdl_mutex_lock(c->lock);
    size_t block = AE_BLOCK;
    size_t backlog = fifo_occupancy(c->in);
    if (backlog > AE_BLOCK && wants_whole_block(c)) {
        if (backlog > c->work_size) {
            int32_t* grown = malloc(backlog * sizeof(int32_t));
            if (!grown) {
                AE_LOG(AE_LOG_ERROR, "Calloc sample error(nb_samples = %zu).", backlog);
                sdl_mutex_unlock(c->lock);
                return 0;
            }
            free(c->work);
            c->work = grown;
            c->work_size = backlog;
        }
        block = backlog;
    }
    int ret = 0;
    for (;;) {
        int n = fifo_read(c->in, c->work, block);
        if (n <= 0)
            break;
        if (c->nb_nodes == 0) {
            int w = fifo_write(c->out, c->work, (size_t)n);
            if (w < 0) {
                ret = w;
                break;
            }
            continue;
        }
        int r = node_send_samples(c->nodes[0], c->work, n);
        if (r < 0) {
            ret = r;
            break;
        }
        for (int i = 0; i < c->nb_nodes && ret == 0; ++i) {
            r = drain_node(c, i, block);
            if (r < 0)
                ret = r;
        }
        if (ret < 0)
            break;
    }
    sdl_mutex_unlock(c->lock);
    return ret;
}

int chain_get_number_of_available_samples(ae_chain* c)
{
    int r = chain_process_samples(c);
    if (r < 0)
        return r;
    return (int)fifo_occupancy(c->out);
}

int chain_receive_samples(ae_chain* c, int32_t* buffer, int capacity)
{
    int r = chain_process_samples(c);
    if (r < 0)
        return r;
    if (capacity <= 0)
        return 0;
    if (c->full_read && fifo_occupancy(c->out) < (size_t)capacity)
        return 0;
    return fifo_read(c->out, buffer, (size_t)capacity);
}

int chain_flush(ae_chain* c)
{
    if (!c)
        return 0;
    AE_LOG(AE_LOG_INFO, "%s", "engine_flush");
    /* Input still queued belongs before the end of the stream. */
    int r = chain_process_samples(c);
    sdl_mutex_lock(c->lock);
    if (c->nb_nodes > 0) {
        node_flush(c->nodes[0]);
        for (int i = 1; i < c->nb_nodes; ++i) {
            drain_node(c, i - 1, AE_BLOCK);
            node_flush(c->nodes[i]);
        }
        /* What the last node released is ready for the caller now: a clip's tail
         * is not held back until more input arrives, and a seek's flush-and-discard
         * leaves nothing of the old position behind. */
        drain_node(c, c->nb_nodes - 1, AE_BLOCK);
    }
    sdl_mutex_unlock(c->lock);
    return r < 0 ? r : 0;
}

cJSON* chain_get_json_parameters(ae_chain* c, int kind)
{
    if (!c || kind < 0 || kind > 12)
        return NULL;
    cJSON* result = NULL;
    sdl_mutex_lock(c->lock);
    for (int i = 0; i < c->nb_nodes && !result; ++i)
        if (node_configurable(c->nodes[i], filter_kind_names[kind]))
            result = node_get_json_parameters(c->nodes[i]);
    sdl_mutex_unlock(c->lock);
    return result;
}
