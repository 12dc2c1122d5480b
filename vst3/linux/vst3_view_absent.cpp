// The Linux module carries no plug view yet: every view the controller asks
// for is refused, so that createView answers null and the host shows its own
// controls.  This file goes when the X11 view joins the module.
#include "vst3_view.h"

// Host UI thread; never blocks.
vst3_view* vst3_view_create(const vst3_view_owner&)
{
    return nullptr;
}
