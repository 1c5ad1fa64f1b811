/*
 * Starts both times at one epoch value; mtm copies ctm, so ctm must be declared first.
 */
#include "business/records/contactinfo.h"

#include "app/unixdatetimehelper.h"

namespace Kelmaride::Quorlex {

ContactDetail::ContactDetail() : ctm(UnixDateTimeHelper::Epoch()), mtm(ctm) {}

} // namespace Kelmaride::Quorlex
