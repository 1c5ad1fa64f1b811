/*
 * Connects the agent's and the manager's event slots to the main window's handlers and clears them
 * again. The slot lists in mainformevents.h are expanded here with a small macro per purpose, so
 * binding and unbinding cover the same slots. The bound callables keep only the address of the
 * handlers, so the unbinding has to run before that object is destroyed.
 */
#include "ui/main/mainformbindings.h"

#include <functional>

#include "business/chatinfo.h"
#include "crm/crmmanager.h"
#include "ui/main/mainformevents.h"

namespace Kelmaride::Quorlex {

void BindMainFormEvents(BusinessAgent& agent, TCRMManager* manager, MainFormEvents& handlers)
{
#define QUORLEX_BIND(slot, params) agent.slot = std::bind_front(&MainFormEvents::slot##Impl, &handlers);
// The null test is repeated for each slot; without a manager the agent's slots are still bound.
#define QUORLEX_BIND_MANAGER(slot, params)                                                                             \
    if (manager != nullptr)                                                                                            \
        manager->slot = std::bind_front(&MainFormEvents::slot##Impl, &handlers);
    QUORLEX_MAINFORM_AGENT_SLOTS_FIRST(QUORLEX_BIND)
    QUORLEX_MAINFORM_MANAGER_SLOTS(QUORLEX_BIND_MANAGER)
    QUORLEX_MAINFORM_AGENT_SLOTS_LAST(QUORLEX_BIND)
#undef QUORLEX_BIND_MANAGER
#undef QUORLEX_BIND
}

void BindMainFormManagerEvents(TCRMManager& manager, MainFormEvents& handlers)
{
// The manager is a reference here, so no null test is needed.
#define QUORLEX_BIND_MANAGER(slot, params) manager.slot = std::bind_front(&MainFormEvents::slot##Impl, &handlers);
    QUORLEX_MAINFORM_MANAGER_SLOTS(QUORLEX_BIND_MANAGER)
#undef QUORLEX_BIND_MANAGER
}

void UnbindMainFormEvents(BusinessAgent& agent, TCRMManager* manager)
{
#define QUORLEX_UNBIND(slot, params) agent.slot = nullptr;
#define QUORLEX_UNBIND_MANAGER(slot, params)                                                                           \
    if (manager != nullptr)                                                                                            \
        manager->slot = nullptr;
    QUORLEX_MAINFORM_AGENT_SLOTS_FIRST(QUORLEX_UNBIND)
    QUORLEX_MAINFORM_MANAGER_SLOTS(QUORLEX_UNBIND_MANAGER)
    QUORLEX_MAINFORM_AGENT_SLOTS_LAST(QUORLEX_UNBIND)
#undef QUORLEX_UNBIND_MANAGER
#undef QUORLEX_UNBIND
}

} // namespace Kelmaride::Quorlex
