#include "framework/resource/configer_manager.h"

namespace NoltFramework::ResFram::Manager {

void ConfigerManager::ResetForTests() {
  allLoadedExcelData_.clear();
  loadErrors_.clear();
}

}  // namespace NoltFramework::ResFram::Manager
