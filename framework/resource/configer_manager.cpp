#include "framework/resource/configer_manager.h"

namespace NoltFramework::ResFram::Manager {

void ConfigerManager::ResetForTests() { allLoadedExcelData_.clear(); }

}  // namespace NoltFramework::ResFram::Manager
