/*
 * Defines the base's virtual destructor out of line, in one translation unit.
 */
#include "comm/down/lmdownmessage2.h"

namespace Kelmaride::Quorlex {

LMDownMessage2::~LMDownMessage2() = default;

} // namespace Kelmaride::Quorlex
