/*
 * Makes the game's component types known to the engine's registry by type, then gives the window
 * base class two callbacks that link it to the game's services. The callbacks capture nothing and
 * look the services up through their singletons when they run, so they can be installed before any
 * service component exists. Registration has to come before the scene or a window template that
 * names one of these types is loaded.
 */
#include "app/game_components.h"

#include "app/game_root.h"
#include "app/system_root.h"
#include "engine/core/component_registry.h"
#include "framework/resource/offline_data.h"
#include "framework/ui/ui_listener.h"
#include "framework/ui/wnd_base.h"
#include "game/service/audio_svc.h"
#include "game/service/preferences.h"
#include "game/service/res_svc.h"
#include "game/service/timer_svc.h"
#include "game/controller/bullet_ctro.h"
#include "game/controller/camrea_controller.h"
#include "game/controller/effect_ctro.h"
#include "game/controller/line_render_controller.h"
#include "game/controller/npc_around_ctro.h"
#include "game/sys/plot_sys.h"
#include "game/sys/save_and_load_sys.h"
#include "game/sys/script_sys.h"
#include "game/sys/write_plot_data_xml_sys.h"
#include "game/ui/confirm_wnd.h"
#include "game/ui/history_wnd.h"
#include "game/ui/interface_label.h"
#include "game/ui/plot_wnd.h"
#include "game/ui/set_wnd.h"
#include "game/ui/start_menu_wnd.h"
#include "game/ui/tip_wnd.h"
#include "game/ui/type_writing_wnd.h"

namespace GameData::Scripts {

void RegisterGameComponents() {
  using engine::ComponentRegistry;
  // Registers the type only; no instance is passed or kept here. A new component that scene or
  // template data names needs its own line in this list.
  ComponentRegistry::Register<GameRoot>();
  ComponentRegistry::Register<SystemRoot>();
  ComponentRegistry::Register<Service::ResSvc>();
  ComponentRegistry::Register<Service::AudioSvc>();
  ComponentRegistry::Register<Service::TimerSvc>();
  ComponentRegistry::Register<Service::PrefsSvc>();
  ComponentRegistry::Register<Sys::WritePlotDataXmlSys>();
  ComponentRegistry::Register<Sys::ScriptSys>();
  ComponentRegistry::Register<Sys::PlotSys>();
  ComponentRegistry::Register<Sys::SaveAndLoadSys>();
  ComponentRegistry::Register<Controller::BulletCtro>();
  ComponentRegistry::Register<Controller::CamreaController>();
  ComponentRegistry::Register<Controller::NpcAroundCtro>();
  ComponentRegistry::Register<Controller::LineRenderController>();
  ComponentRegistry::Register<Controller::EffectCtro>();
  NoltFramework::ResFram::OfflineData::RegisterOfflineDataComponents();
  ComponentRegistry::Register<NoltFramework::UIFram::UIListener>();
  ComponentRegistry::Register<NoltFramework::UIFram::WndBase>();
  // This covers the window's component class only. Its window kind is registered separately with
  // UIManager, as GameRoot::RegisterWnd does for TipWnd and SetWnd.
  ComponentRegistry::Register<UIWnd::StartMenuWnd>();
  ComponentRegistry::Register<UIWnd::TipWnd>();
  ComponentRegistry::Register<UIWnd::TypeWritingWnd>();
  ComponentRegistry::Register<UIWnd::PlotWnd>();
  ComponentRegistry::Register<UIWnd::SetWnd>();
  ComponentRegistry::Register<UIWnd::HistoryWnd>();
  ComponentRegistry::Register<UIWnd::ConfirmWnd>();
  ComponentRegistry::Register<UIWnd::InterfaceLabel>();

  // Windows take the application services from the scene's service components.
  NoltFramework::UIFram::WndBase::SetServiceSource([] {
    // A service the scene lacks arrives here as a null pointer, since GameRoot skips that boot
    // step and carries on.
    return NoltFramework::UIFram::WndServices{Service::ResSvc::Instance(), Service::AudioSvc::Instance(),
                                             Service::TimerSvc::Instance()};
  });
  // Button presses bound through the window base sound on the audio service's click channel.
  NoltFramework::UIFram::WndBase::SetClickSoundPlayer([](const std::string& sound) {
    // Without an audio service the press is silent, and the null check keeps it from failing.
    if (Service::AudioSvc* audio = Service::AudioSvc::Instance()) audio->PlayClickAudio(sound);
  });
}

}  // namespace GameData::Scripts
