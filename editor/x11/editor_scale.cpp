// The editor's size on Linux: the helper's toolkit follows the desktop's
// scale itself, so the view opens at 800 x 400 whatever the host's scale.
#include "editor.h"

editor_size editor_default_size(void*, float)
{
    return editor_size{800, 400};
}
