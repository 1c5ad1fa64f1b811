#include "business/chatinfo.h"

namespace Kelmaride::Quorlex {

BusinessAgent* TheBusinessAgent = nullptr;

// Registered last, once every field exists.
BusinessAgent::BusinessAgent()
{
    Net::SetSessionSource(this);
}

BusinessAgent::~BusinessAgent()
{
    Net::SetSessionSource(nullptr);
}

} // namespace Kelmaride::Quorlex
