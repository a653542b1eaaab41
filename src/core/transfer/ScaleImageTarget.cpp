/*
 * Copies the read capability fields into an ImageTarget. The PLU class integer is cast to the
 * PluClass enum, and the third label flag, a bool, becomes 1 or 0.
 */
#include "ScaleImageTarget.h"

ImageTarget imageTargetOf(const ScaleCapabilities& scale)
{
    ImageTarget target;
    target.pluClass = static_cast<PluClass>(scale.pluClass);
    target.messageClass = scale.messageClass;
    target.scaleKind = scale.scaleKind;
    target.fontType = scale.fontType;
    target.messageCount = scale.messageCount;
    target.messageCountReported = scale.messageCountReported;
    target.nameWidth = scale.nameWidth;
    target.labelFlags = { scale.labelFlag1, scale.labelFlag2, scale.labelFlag3 ? 1 : 0 };
    target.lfzkCharacterLimit = scale.lfzkCharLimit;
    target.firmwareNumber = scale.firmwareNumber;
    return target;
}
