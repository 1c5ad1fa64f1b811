/*
 * Creates the log at construction with the file name LogerConfigurator returns.
 */
#include "app/logerbuilder.h"

#include "app/logerconfigurator.h"

namespace Kelmaride::Quorlex {

LogerBuilder::LogerBuilder() : loger_(std::make_unique<Loger>(LogerConfigurator::GetLogFile())) {}

} // namespace Kelmaride::Quorlex
