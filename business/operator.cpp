/*
 * Takes over the server ID; the other members start from their header defaults.
 */
#include "business/operator.h"

#include <utility>

namespace Kelmaride::Quorlex {

Operator::Operator(std::u16string serverID) : serverID(std::move(serverID)) {}

} // namespace Kelmaride::Quorlex
