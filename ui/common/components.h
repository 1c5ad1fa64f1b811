#pragma once

class QObject;

// The component conventions of the windows: a component is a child QObject of its form whose
// objectName is the component name and whose integer dynamic property "tag" is its Tag.
namespace Kelmaride::Ui {

inline constexpr char kTagProperty[] = "tag";

// The component's Tag; 0 when it has none.
int ComponentTag(const QObject* component);
void SetComponent(QObject* component, const char* name, int tag = 0);

} // namespace Kelmaride::Ui
