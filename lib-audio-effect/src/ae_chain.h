/* Effect nodes and the chain that runs them (used by the engine). */
#ifndef AE_CHAIN_H
#define AE_CHAIN_H

#include <stdbool.h>

#include "ae_filter.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ae_node {
    char* id;
    char* name;
    bool configurable;
    int configurable_type;
    ae_filter** filters;
    int nb_filters;
} ae_node;

typedef struct ae_chain {
    ae_fifo* in;
    ae_fifo* out;
    ae_mutex* lock;
    ae_node** nodes;
    uint8_t capacity;
    uint8_t nb_nodes;
    bool full_read;
    int32_t* work;
    size_t work_size; /* samples */
} ae_chain;

ae_node* node_create(const cJSON* json, ae_audio_format format);
void node_delete(ae_node** node);
const char* node_get_effect_id(const ae_node* node);
const char* node_get_name(const ae_node* node);
void node_set_name(ae_node* node, const char* name);
bool node_configurable(const ae_node* node, const char* filter_name);
int node_get_configurable_type(const ae_node* node);
int node_set_filter_key_value(ae_node* node, const char* filter_name, const char* key, const char* value, int flags);
const char* node_get_filter_key_value(ae_node* node, const char* filter_name, const char* key, int flags);
int node_send_samples(ae_node* node, const int32_t* samples, int count);
int node_receive_samples(ae_node* node, int32_t* buffer, int capacity);
int node_flush(ae_node* node);
cJSON* node_get_json_parameters(ae_node* node);

ae_chain* chain_create(void);
void chain_delete(ae_chain** chain);
int chain_get_nodes_number(ae_chain* chain);
const char* chain_get_effect_id(ae_chain* chain, int position);
int chain_insert_node(ae_chain* chain, int position, const cJSON* json, ae_audio_format format);
int chain_set_effect_key_value(ae_chain* chain, const char* id, int index, const char* value);
const char* chain_get_effect_key_value(ae_chain* chain, const char* id, int index);
int chain_get_configurable_type(ae_chain* chain, const char* id);
int chain_remove_node(ae_chain* chain, const char* id);
int chain_remove_all_nodes(ae_chain* chain);
void chain_set_key_value(ae_chain* chain, int key, const char* value);
const char* chain_get_key_value(ae_chain* chain, int key);
int chain_send_samples(ae_chain* chain, const int32_t* samples, int count);
int chain_process_samples(ae_chain* chain);
int chain_get_number_of_available_samples(ae_chain* chain);
int chain_receive_samples(ae_chain* chain, int32_t* buffer, int capacity);
int chain_flush(ae_chain* chain);
cJSON* chain_get_json_parameters(ae_chain* chain, int kind);

#ifdef __cplusplus
}
#endif
#endif
