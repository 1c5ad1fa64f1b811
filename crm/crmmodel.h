#pragma once

#include <cstdint>
#include <string>

#include "app/loger.h"

// What the customer-record commands and results reach of the business agent and the log. Without a
// business agent (tests of the manager alone) no visitor is found and nothing fires.
namespace Kelmaride::Quorlex {

class Visitor;

namespace CRMModel {

Visitor* FindVisitor(const std::string& visitorId);
Visitor* FindVisitorByChatId(const std::string& chatId);
// BusinessAgent::OnVisitorInfoChanged for the visitor.
void VisitorInfoChanged(Visitor* visitor);
Loger& Log();

} // namespace CRMModel

} // namespace Kelmaride::Quorlex
