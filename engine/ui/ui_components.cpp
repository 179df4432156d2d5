/*
 * Passes each UI component type to the component registry, the layout types AspectRatioFitter and
 * VerticalLayoutGroup included. It keeps no state of its own. A component type added later needs
 * its own line in the function, or this call will not make it known to the registry.
 */
#include "engine/ui/ui_components.h"

#include "engine/core/component_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/layout.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

namespace engine {

void RegisterUIComponents() {
  ComponentRegistry::Register<Graphic>();
  ComponentRegistry::Register<Image>();
  ComponentRegistry::Register<Text>();
  ComponentRegistry::Register<Button>();
  ComponentRegistry::Register<Slider>();
  ComponentRegistry::Register<Canvas>();
  ComponentRegistry::Register<CanvasScaler>();
  ComponentRegistry::Register<Camera>();
  ComponentRegistry::Register<EventSystem>();
  ComponentRegistry::Register<AspectRatioFitter>();
  ComponentRegistry::Register<VerticalLayoutGroup>();
}

}  // namespace engine
