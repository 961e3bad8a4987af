#include "frame/skin_startup.h"

#include <memory>

#include "frame/skin_archive.h"
#include "ui/core/global_manager.h"
#include "ui/core/resource_files.h"
#include "ui/core/zip_skin_archive.h"

void StartKitSkin(const std::wstring& resource_root) {
  // With the embedded archive open the kit reads every skin file from it; without one
  // (no resource) it looks on disk under the root and finds nothing, which leaves the
  // windows without definitions or texts but lets the program go on.
  if (SkinArchive().IsOpen())
    ui::ResourceFiles::SetSkinArchive(std::make_shared<ui::ZipReaderSkinArchive>(SkinArchive()));
  ui::GlobalManager::Startup(resource_root);
}

void ShutdownKitSkin() {
  ui::GlobalManager::Shutdown();
  ui::ResourceFiles::SetSkinArchive(nullptr);
}
