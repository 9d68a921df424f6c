/* libFuzzer target of the H.264 SPS reader and the decoder-configuration
 * scan of the upload media probe. */
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <libavcodec/avcodec.h>

#include "tzk_probe.h"

int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tzk_sps_info info;
    memset(&info, 0, sizeof(info));
    tzk_h264_parse_sps(data, size, &info);

    /* The same bytes as an avcC record, in an exact-size buffer so that any
     * read past the end is caught. */
    AVCodecParameters* par = avcodec_parameters_alloc();
    if (par && size > 0 && size < 65536) {
        par->extradata = av_malloc(size);
        if (par->extradata) {
            memcpy(par->extradata, data, size);
            par->extradata_size = (int)size;
            tzk_is_h264_progressive(par);
        }
    }
    avcodec_parameters_free(&par);
    return 0;
}
