#include "frame/skin_startup.h"

#include <memory>

#include "frame/skin_archive.h"
#include "ui/core/global_manager.h"
#include "ui/core/resource_files.h"
#include "ui/core/zip_skin_archive.h"

void StartKitSkin(const std::wstring& resource_root) {
  // The kit reads every skin file from the archive; a closed archive (no resource) simply
  // has no members, so the kit starts without definitions rather than reading the disk.
  ui::ResourceFiles::SetSkinArchive(std::make_shared<ui::ZipReaderSkinArchive>(SkinArchive()));
  ui::GlobalManager::Startup(resource_root);
}

void ShutdownKitSkin() {
  ui::GlobalManager::Shutdown();
  ui::ResourceFiles::SetSkinArchive(nullptr);
}
