#include "comm/threads/threadmessages.h"

namespace Kelmaride::Quorlex {

// Out of line, so each record's vtable lives in one unit.
LMUpResponse::~LMUpResponse() = default;
ConnectionStatus::~ConnectionStatus() = default;
AsyDelegate::~AsyDelegate() = default;

} // namespace Kelmaride::Quorlex
