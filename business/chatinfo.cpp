#include "business/chatinfo.h"

namespace Kelmaride::Quorlex {

BusinessAgent* TheBusinessAgent = nullptr;

} // namespace Kelmaride::Quorlex
