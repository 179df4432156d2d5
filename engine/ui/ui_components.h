#pragma once
// Registration of the UI component types, so scene and template files can name them.
namespace engine {

/// Registers Graphic, Image, Text, Button, Slider, Canvas, CanvasScaler, Camera and EventSystem
/// with the component registry. Safe to call more than once.
void RegisterUIComponents();

}  // namespace engine
