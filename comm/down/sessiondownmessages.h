#pragma once

namespace Kelmaride::Quorlex {

class DownMessageFactory;

// The classes of types 722, 817 to 826 and 828 to 860, but the canned data and the customer-record results.
void RegisterSessionDownMessages(DownMessageFactory& factory);

} // namespace Kelmaride::Quorlex
