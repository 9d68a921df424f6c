/* Compiled as C: proves the boundary header is valid C and reports the
 * layout the C compiler gives the records. */
#include "LayoutProbe.h"

void pelluxLayoutFromC(size_t* out)
{
    size_t i = 0;
#define SIZE_C(S) out[i++] = sizeof(S);
#define FIELD_C(S, F) out[i++] = offsetof(S, F);
    PELLUX_LAYOUT_ENTRIES(SIZE_C, FIELD_C)
#undef SIZE_C
#undef FIELD_C
}
