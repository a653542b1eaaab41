#pragma once

#include "images/ImageTarget.h"
#include "link/ScaleCapabilities.h"

// The image builders' view of the scale whose capabilities were read.
ImageTarget imageTargetOf(const ScaleCapabilities& scale);
