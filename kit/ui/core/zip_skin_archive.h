// The skin archive over the kit base's in-memory zip reader (the programs' embedded skin).
// The reader stays its owner's; it must stay open while the kit reads the skin.
#pragma once

#include "base/zip/zip_reader.h"
#include "ui/core/attribute_values.h"
#include "ui/core/resource_files.h"

namespace ui {

class ZipReaderSkinArchive : public SkinArchive {
 public:
  explicit ZipReaderSkinArchive(nbase::ZipReader& reader) : reader_(reader) {}
  bool ReadMember(const std::string& member_utf8, std::string* data) override {
    return reader_.ReadEntry(Utf8ToWide(member_utf8), data);
  }

 private:
  nbase::ZipReader& reader_;
};

}  // namespace ui
