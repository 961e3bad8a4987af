#include "im_module/dump_analyzer.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <queue>

namespace VodIdo {
namespace {

constexpr std::uint32_t kMinidumpSignature = 0x504D444D;  // "MDMP"
constexpr std::uint32_t kModuleListStream = 4;
constexpr std::uint32_t kMemoryListStream = 5;
constexpr std::uint32_t kExceptionStream = 6;

constexpr std::uint64_t kDirectoryEntryBytes = 12;
constexpr std::uint64_t kModuleEntryBytes = 108;
constexpr std::uint64_t kMemoryEntryBytes = 16;

// MINIDUMP_EXCEPTION_STREAM and x86 CONTEXT offsets.
constexpr std::uint64_t kExceptionCodeAt = 8;
constexpr std::uint64_t kExceptionAddressAt = 24;
constexpr std::uint64_t kThreadContextRvaAt = 164;
constexpr std::uint64_t kContextEbpAt = 0xB4;
constexpr std::uint64_t kContextEspAt = 0xC4;

constexpr std::size_t kMaxFrames = 31;
constexpr std::size_t kMaxNameUnits = 32767;  // the longest path Windows has
constexpr std::size_t kS1Texts = 5;
constexpr std::size_t kS2Texts = 6;

// Bounds-checked little-endian reads from the dump file.
class DumpBytes {
 public:
  DumpBytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::uint64_t size() const { return size_; }
  bool Has(std::uint64_t offset, std::uint64_t length) const {
    return offset <= size_ && length <= size_ - offset;
  }
  bool U32(std::uint64_t offset, std::uint32_t* value) const {
    if (!Has(offset, 4)) return false;
    std::memcpy(value, data_ + offset, 4);
    return true;
  }
  bool U64(std::uint64_t offset, std::uint64_t* value) const {
    if (!Has(offset, 8)) return false;
    std::memcpy(value, data_ + offset, 8);
    return true;
  }

  // The text of a MINIDUMP_STRING, read up to its NUL (not by its length field).
  std::wstring String(std::uint32_t rva) const {
    std::wstring text;
    for (std::uint64_t at = std::uint64_t{rva} + 4; Has(at, 2) && text.size() < kMaxNameUnits;
         at += 2) {
      wchar_t unit = static_cast<wchar_t>(data_[at] | (data_[at + 1] << 8));
      if (unit == L'\0') break;
      text += unit;
    }
    return text;
  }

  // The RVA of the first stream of `type`; false without a valid header or such a stream.
  bool FindStream(std::uint32_t type, std::uint32_t* rva) const {
    std::uint32_t signature = 0, count = 0, directory = 0;
    if (!U32(0, &signature) || signature != kMinidumpSignature || !U32(8, &count) ||
        !U32(12, &directory)) {
      return false;
    }
    for (std::uint64_t i = 0; i < count; ++i) {
      std::uint64_t entry = directory + i * kDirectoryEntryBytes;
      std::uint32_t entry_type = 0;
      if (!U32(entry, &entry_type) || !U32(entry + 8, rva)) return false;
      if (entry_type == type) return true;
    }
    return false;
  }

  // How many entries of `entry_bytes` after a 32-bit count at `rva` the file really holds.
  std::uint64_t CountThatFits(std::uint32_t rva, std::uint64_t entry_bytes) const {
    std::uint32_t count = 0;
    if (!U32(rva, &count)) return 0;
    std::uint64_t room = (size_ - (std::uint64_t{rva} + 4)) / entry_bytes;
    return std::min<std::uint64_t>(count, room);
  }

 private:
  const std::uint8_t* data_;
  std::uint64_t size_;
};

// The memory list: process addresses to file offsets. An address belongs to the first
// range in list order that holds it; an index of elementary segments answers that in
// logarithmic time, however many ranges overlap.
class MemoryList {
 public:
  struct Range {
    std::uint64_t start = 0;
    std::uint64_t end = 0;  // exclusive
    std::uint32_t rva = 0;
  };

  MemoryList(const DumpBytes& dump, bool present, std::uint32_t rva) : dump_(dump), present_(present) {
    if (!present) return;
    std::uint64_t count = dump.CountThatFits(rva, kMemoryEntryBytes);
    ranges_.reserve(static_cast<std::size_t>(count));
    for (std::uint64_t i = 0; i < count; ++i) {
      std::uint64_t entry = std::uint64_t{rva} + 4 + i * kMemoryEntryBytes;
      Range r;
      std::uint32_t data_size = 0;
      dump.U64(entry, &r.start);
      dump.U32(entry + 8, &data_size);
      dump.U32(entry + 12, &r.rva);
      r.end = r.start + data_size;
      ranges_.push_back(r);
    }
    BuildSegments();
  }

  bool present() const { return present_; }

  // The file offset of `address` when the range holding it has `bytes` readable there.
  bool Translate(std::uint64_t address, std::uint64_t bytes, std::uint64_t* offset) const {
    auto next = std::upper_bound(
        segments_.begin(), segments_.end(), address,
        [](std::uint64_t a, const Segment& s) { return a < s.begin; });
    if (next == segments_.begin()) return false;
    const Segment& segment = *(next - 1);
    if (segment.range == kNoRange) return false;
    const Range& r = ranges_[segment.range];
    std::uint64_t at = std::uint64_t{r.rva} + (address - r.start);
    if (!dump_.Has(at, bytes)) return false;
    *offset = at;
    return true;
  }

  bool ReadU32(std::uint64_t address, std::uint32_t* value) const {
    std::uint64_t at = 0;
    return Translate(address, 4, &at) && dump_.U32(at, value);
  }

  // The last range in list order that holds `address`.
  const Range* LastHolding(std::uint64_t address) const {
    const Range* found = nullptr;
    for (const Range& r : ranges_) {
      if (Holds(r, address)) found = &r;
    }
    return found;
  }

 private:
  static constexpr std::uint32_t kNoRange = 0xFFFFFFFFu;
  struct Segment {
    std::uint64_t begin;
    std::uint32_t range;  // first range in list order covering [begin, next begin)
  };

  static bool Usable(const Range& r) { return (r.start >> 32) == 0 && r.end > r.start; }
  static bool Holds(const Range& r, std::uint64_t a) {
    return Usable(r) && r.start <= a && a < r.end;
  }

  void BuildSegments() {
    std::vector<std::uint32_t> by_start;
    std::vector<std::uint64_t> edges;
    for (std::uint32_t i = 0; i < ranges_.size(); ++i) {
      if (!Usable(ranges_[i])) continue;
      by_start.push_back(i);
      edges.push_back(ranges_[i].start);
      edges.push_back(ranges_[i].end);
    }
    std::sort(by_start.begin(), by_start.end(), [this](std::uint32_t a, std::uint32_t b) {
      return ranges_[a].start < ranges_[b].start;
    });
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    // Sweep the edges upwards with the open ranges in a min-heap of list positions; ranges
    // that have ended leave the heap when they reach its top.
    std::priority_queue<std::uint32_t, std::vector<std::uint32_t>, std::greater<std::uint32_t>> open;
    std::size_t next = 0;
    for (std::uint64_t edge : edges) {
      while (next < by_start.size() && ranges_[by_start[next]].start == edge) {
        open.push(by_start[next++]);
      }
      while (!open.empty() && ranges_[open.top()].end <= edge) open.pop();
      std::uint32_t top = open.empty() ? kNoRange : open.top();
      if (segments_.empty() || segments_.back().range != top) segments_.push_back({edge, top});
    }
  }

  const DumpBytes& dump_;
  bool present_;
  std::vector<Range> ranges_;
  std::vector<Segment> segments_;
};

class Analyzer {
 public:
  Analyzer(const DumpBytes& dump, DumpAnalysis* state)
      : dump_(dump), state_(*state), memory_(OpenMemoryList(dump)) {}

  std::wstring Run() {
    LoadModuleList();
    ReadExceptionAndWalkStack();
    return BuildDumpFileId();
  }

 private:
  static MemoryList OpenMemoryList(const DumpBytes& dump) {
    std::uint32_t rva = 0;
    bool present = dump.FindStream(kMemoryListStream, &rva);
    return MemoryList(dump, present, rva);
  }

  void LoadModuleList() {
    state_.modules.clear();
    std::uint32_t rva = 0;
    if (!dump_.FindStream(kModuleListStream, &rva)) return;
    std::uint64_t count = dump_.CountThatFits(rva, kModuleEntryBytes);
    state_.modules.reserve(static_cast<std::size_t>(count));
    for (std::uint64_t i = 0; i < count; ++i) {
      std::uint64_t entry = std::uint64_t{rva} + 4 + i * kModuleEntryBytes;
      ModuleRecord m;
      dump_.U64(entry, &m.base);
      dump_.U32(entry + 8, &m.image_size);
      dump_.U32(entry + 20, &m.name_rva);
      state_.modules.push_back(m);
    }
    std::stable_sort(state_.modules.begin(), state_.modules.end(),
                     [](const ModuleRecord& a, const ModuleRecord& b) { return a.base < b.base; });
    BuildModuleSpans();
  }

  // Merged [base, base + size) spans for "does some module hold this address".
  void BuildModuleSpans() {
    for (const ModuleRecord& m : state_.modules) {
      std::uint64_t end = m.base + m.image_size;
      if (end <= m.base) continue;
      if (!spans_.empty() && m.base <= spans_.back().second) {
        spans_.back().second = std::max(spans_.back().second, end);
      } else {
        spans_.emplace_back(m.base, end);
      }
    }
  }

  bool SomeModuleHolds(std::uint64_t address) const {
    auto next = std::upper_bound(
        spans_.begin(), spans_.end(), address,
        [](std::uint64_t a, const std::pair<std::uint64_t, std::uint64_t>& s) { return a < s.first; });
    return next != spans_.begin() && address < (next - 1)->second;
  }

  void ReadExceptionAndWalkStack() {
    state_.frames.clear();
    std::uint32_t rva = 0;
    std::uint32_t code = 0;
    std::uint64_t address = 0;
    if (!dump_.FindStream(kExceptionStream, &rva) || !dump_.U32(rva + kExceptionCodeAt, &code) ||
        !dump_.U64(rva + kExceptionAddressAt, &address)) {
      return;
    }
    state_.crash_code = code;
    state_.frames.push_back(FrameRecord{address});
    std::uint32_t context = 0, ebp = 0, esp = 0;
    if (!dump_.U32(rva + kThreadContextRvaAt, &context) ||
        !dump_.U32(std::uint64_t{context} + kContextEbpAt, &ebp) ||
        !dump_.U32(std::uint64_t{context} + kContextEspAt, &esp)) {
      return;
    }
    if (ebp != 0) {
      WalkFrameChain(ebp, &state_.frames);
      if (state_.frames.size() < 2) ScanStackForFrames(esp);
    } else {
      ScanStackForFrames(esp);
    }
  }

  void WalkFrameChain(std::uint64_t frame, std::vector<FrameRecord>* frames) const {
    for (;;) {
      std::uint64_t at = 0;
      std::uint32_t saved_frame = 0, return_address = 0;
      if (!memory_.Translate(frame, 8, &at) || !dump_.U32(at, &saved_frame) ||
          !dump_.U32(at + 4, &return_address) || return_address == 0) {
        return;
      }
      frames->push_back(FrameRecord{return_address});
      if (frames->size() >= kMaxFrames) return;
      frame = saved_frame;
    }
  }

  // Tries every byte of the stack from its top down for a saved frame pointer whose return
  // address lies in a module, and keeps the longest chain (the highest one among equals).
  // The scan reads no more positions than the file has bytes: a sound dump stores each
  // scanned address once, so only a corrupt one reaches that bound.
  void ScanStackForFrames(std::uint32_t stack_pointer) {
    if (!memory_.present()) return;
    const MemoryList::Range* stack = memory_.LastHolding(stack_pointer);
    std::uint64_t candidate = stack != nullptr ? stack->end - 1 : 0;
    std::vector<FrameRecord> best;
    std::uint64_t budget = dump_.size();
    std::uint32_t slot = 0;
    while (budget-- > 0 && memory_.ReadU32(candidate, &slot)) {
      std::uint64_t at = 0;
      std::uint32_t return_address = 0;
      if (memory_.Translate(slot, 8, &at) && dump_.U32(at + 4, &return_address) &&
          return_address > 0xFFFF && SomeModuleHolds(return_address)) {
        std::vector<FrameRecord> chain = state_.frames;
        WalkFrameChain(slot, &chain);
        if (chain.size() > best.size()) best.swap(chain);
      }
      if (candidate == 0) break;
      --candidate;
    }
    if (!best.empty()) state_.frames.swap(best);
  }

  struct Resolved {
    std::wstring text;
    std::wstring path;
    std::uint32_t offset = 0;
    bool found = false;
  };

  // The module that holds `address`: when several do, the last of them in base order.
  // Only that module's name is read, so the work stays linear in the number of modules.
  Resolved ResolveModuleOffset(std::uint32_t address) const {
    const auto& modules = state_.modules;
    std::size_t holder = modules.size();
    for (std::size_t k = 0; k < modules.size(); ++k) {
      std::uint32_t base = static_cast<std::uint32_t>(modules[k].base);
      bool within = address - base <= modules[k].image_size;
      bool before_next =
          k + 1 == modules.size() || address < static_cast<std::uint32_t>(modules[k + 1].base);
      if (within && before_next) holder = k;
    }
    Resolved r;
    wchar_t hex[16];
    if (holder == modules.size()) {
      __mingw_snwprintf(hex, 16, L"[%08X]", address);
      r.path = L"<unknown module>";
      r.text = r.path + hex;
      return r;
    }
    const std::uint32_t offset = address - static_cast<std::uint32_t>(modules[holder].base);
    r.path = dump_.String(modules[holder].name_rva);
    std::size_t slash = r.path.rfind(L'\\');
    __mingw_snwprintf(hex, 16, L"[%08X]", offset);
    r.text = (slash == std::wstring::npos ? r.path : r.path.substr(slash + 1)) + hex;
    r.offset = offset;
    r.found = true;
    return r;
  }

  std::wstring BuildDumpFileId() const {
    std::wstring s1, s2, s3;
    std::size_t s1_texts = 0;
    for (std::size_t i = 0; i < state_.frames.size(); ++i) {
      std::uint64_t address = state_.frames[i].return_address;
      Resolved r = ResolveModuleOffset(static_cast<std::uint32_t>(address));
      if (s1_texts < kS1Texts && r.path.find(L"system32") == std::wstring::npos &&
          address != 0 && r.offset != 0 && r.found) {
        s1 += r.text;
        ++s1_texts;
      }
      if (i < kS2Texts) s2 += r.text;
      s3 += r.text;
    }
    wchar_t id[48];
    __mingw_snwprintf(id, 48, L"%02X-%08X-%08X-%08X", state_.crash_code % 255u,
                      HashStackText(s1), HashStackText(s2), HashStackText(s3));
    return id;
  }

  const DumpBytes& dump_;
  DumpAnalysis& state_;
  MemoryList memory_;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> spans_;
};

}  // namespace

std::wstring AnalyzeDump(const std::uint8_t* data, std::size_t size, DumpAnalysis* state) {
  DumpBytes dump(data, size);
  Analyzer analyzer(dump, state);
  return analyzer.Run();
}

std::uint32_t HashBytes(const std::string& bytes) {
  std::uint32_t h = 0;
  for (char c : bytes) {
    std::int32_t b = static_cast<std::int8_t>(c);
    h = (h << 4) + static_cast<std::uint32_t>(b);
    std::uint32_t g = h & 0xF0000000u;
    if (g != 0) h = h ^ g ^ (g >> 24);
  }
  return h;
}

std::uint32_t HashStackText(const std::wstring& text) {
  if (text.empty()) return 0;
  std::wstring lowered = text;
  for (wchar_t& c : lowered) {
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  }
  int n = WideCharToMultiByte(CP_THREAD_ACP, 0, lowered.data(), static_cast<int>(lowered.size()),
                              nullptr, 0, nullptr, nullptr);
  if (n <= 0) return 0;
  std::string bytes(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_THREAD_ACP, 0, lowered.data(), static_cast<int>(lowered.size()), &bytes[0],
                      n, nullptr, nullptr);
  return HashBytes(bytes);
}

}  // namespace VodIdo
