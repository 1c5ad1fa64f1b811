/*
 * Starts record times at the epoch; cdt is declared before adt and edt, which copy it.
 */
#include "business/records/chatinfo.h"

#include "app/unixdatetimehelper.h"

namespace Kelmaride::Quorlex {

ChatDetail::ChatDetail() : cdt(UnixDateTimeHelper::Epoch()), adt(cdt), edt(cdt) {}

ChatDesc::ChatDesc() : ctm(UnixDateTimeHelper::Epoch()) {}

} // namespace Kelmaride::Quorlex
