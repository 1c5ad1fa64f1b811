/*
 * Fetches the log file name from the general configuration on each call.
 */
#include "app/logerconfigurator.h"

#include "app/appconfig.h"
#include "app/generalconfig.h"

namespace Kelmaride::Quorlex {

std::string LogerConfigurator::GetLogFile()
{
    return AppConfig::GetGeneralConfig().GetLogFile();
}

} // namespace Kelmaride::Quorlex
