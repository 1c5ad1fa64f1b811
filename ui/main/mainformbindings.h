#pragma once

namespace Kelmaride::Quorlex {

class BusinessAgent;
class MainFormEvents;
class TCRMManager;

// Binds the agent's 59 slots and the manager's 4 to the handlers, in the binding order of the main
// window. Each binding calls through the interface, so a handler runs on the object as it is when
// the event fires. The agent's seven other slots are left alone.
void BindMainFormEvents(BusinessAgent& agent, TCRMManager* manager, MainFormEvents& handlers);

// Binds the manager's 4 slots again, after a dialog that had taken some of them over.
void BindMainFormManagerEvents(TCRMManager& manager, MainFormEvents& handlers);

// Clears the slots BindMainFormEvents binds, whoever holds them now, so nothing reaches a window
// that is gone.
void UnbindMainFormEvents(BusinessAgent& agent, TCRMManager* manager);

} // namespace Kelmaride::Quorlex
